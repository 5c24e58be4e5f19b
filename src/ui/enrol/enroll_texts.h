/*
 * Holds only numeric string ids, each handed to LoadResString for the active language's text: the
 * Enroll dialog takes its caption and button labels from them, the worker its prompts and result
 * lines.
 */
#pragma once
// String ids of the Enroll dialog and its prompts.
#include <cstdint>

constexpr uint32_t IDS_ENROLL_CAPTION = 166;
constexpr uint32_t IDS_UP_IMAGE = 168;
constexpr uint32_t IDS_CARD_ENROLL = 169;
constexpr uint32_t IDS_FP0_ENROLL = 170;
constexpr uint32_t IDS_FP1_ENROLL = 171;
constexpr uint32_t IDS_RESULT = 173;
constexpr uint32_t IDS_TIME_OUT = 175;
constexpr uint32_t IDS_INPUT_FINGER = 177;
constexpr uint32_t IDS_TWO_MORE = 178;
constexpr uint32_t IDS_ONE_MORE = 179;
constexpr uint32_t IDS_RELEASE_FINGER = 180;
constexpr uint32_t IDS_SUCCESS = 181;
constexpr uint32_t IDS_FINGER_NUMBER = 182;
// IDS_ENROLL_USER_ID and IDS_ENROLL_CARD_ID share their numbers with the user id and card id
// column ids of the enrolled-users list.
constexpr uint32_t IDS_ENROLL_USER_ID = 156;
constexpr uint32_t IDS_ENROLL_CARD_ID = 158;
constexpr uint32_t IDS_RELEASE_CARD = 257;
constexpr uint32_t IDS_INPUT_CARD = 258;
constexpr uint32_t IDS_UPLOADING_IMAGE = 286;
constexpr uint32_t IDS_OPERATION_CANCELED = 305;

// The image area's name for screen readers.
constexpr uint32_t IDS_FINGERPRINT_IMAGE = 62150;
