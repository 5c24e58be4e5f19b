#pragma once
// The reader simulator: the project's own access reader for tests and demos.
//
//   ScopedTempHome home;                       // private port map
//   PtyBus bus("COM1");                        // pty + link ports/COM1 -> /dev/pts/N
//   SimReader& r = bus.AddReader({.id = 5, .password = "1234", .users = 3});
//   bus.Start();                               // serves on its own thread
//   ... open "COM1" with CSerial and talk ...
//   r.ScriptError(0x20C, 1, 36);               // 1st GetDeviceInfo refused with 36
//   r.Script(0x251, EVERY_CALL, Fault::Silent());
//   r.PlaceFinger(); r.LiftFinger(); r.PresentCard(1234);
//   auto calls = r.CommandLog();               // code, id byte, params, data, time
//
// Reader model (SimReader, reader_model.h)
//   Settings: DeviceInfo() 20-byte block (byte 0 baud code, byte 1 id),
//   Id(), Password() (14 bytes), DetectThreshold(), FirmwareVersion(),
//   InIspMode(). Users: AddUser(SimReader::MakeUser(7, 1234, {0, 1})), User(id),
//   Users(). Config `.users = N` creates users 1..N with cards 0xA10000 + id
//   and templates of fingers 0 and 1; `.flipUser = U` stores every template
//   written for user U with its middle byte inverted (a read-back differs).
//   Every command of the reader's set is answered; replies carry the result
//   word at 8 and the error code or reply data from 10, data packets their
//   result at 8 and payload at 12. Codes it gives itself: 1 no finger, 25
//   duplicate finger/card (holder id at 12, finger at 16), 36 wrong device
//   password, 96 user index/id out of range, 112 bad parameter or step out of
//   order, 115 capture without a finger, 130 no such template, 131/143 finger
//   or card already enrolled without the update flag, 132 finger > 2, 134/135
//   users/fingerprints full (maxUsers, maxFingerprints), 137 unknown user,
//   142 card step without a card, 176 threshold outside 1..5.
//   InitDevice clears the users and restores factory settings except the id,
//   baud code and password. SetDeviceInfo answers under the old id, then the
//   reader goes by the new id (byte 1) and baud code (byte 0).
//
// Presence (what the enrolment polls)
//   DetectFinger is 0 while a finger is on; DetectFingerRelease's word at 10
//   is nonzero once it is off; DetectCard's word at 10 is 1 while no card is
//   there and 0 when one is. Manual (default): PlaceFinger(pattern),
//   PlaceFingerOf(user, finger) (a duplicate), LiftFinger(), PresentCard(id),
//   RemoveCard(). Automatic (`.autoPresencePolls = N` or SetAutoPresence(N)):
//   finger and card turn up after N empty polls, the finger lifts after N
//   release polls; StageFinger/StageFingerOf/StageCard choose what comes next.
//   The third EnrollFinger capture builds the template from the finger's
//   pattern; a pattern another user (or finger) has gives 25.
//   ReadImage sends a synthetic image of the finger on the sensor, or the
//   bytes given to SetFingerImage(image).
//
// Faults (sim_fault.h): Script(code, nthCall, fault) with nthCall from 1 or
//   EVERY_CALL; faults: Fault::Error(code), BadChecksum(), WrongCode(),
//   WrongMagic(), Silent(), CutShort(keep), OversizeLength(n) (data packet),
//   Delay(ms); `.OnData()` aims one at the data packet or image instead of the
//   reply (for a write command: the answer to the host's data packet).
//   SetOffline(true) silences the reader entirely. CallCount(code).
//
// Front ends
//   PtyBus (pty_bus.h): several readers on one pty; each answers its own id,
//   id 0 is answered by the first reader only. Two-phase writes, the raw image
//   after ReadImage, resynchronisation on noise. SetPacing(true[, baud]) sends
//   at line speed (10 bits a byte; baud 0 = the speed the host set).
//   SimUsbDrive / SimScsiTransport (sim_scsi_transport.h): the USB reader's
//   vendor SCSI commands in-process, with 0xAF filler, identify record and
//   status, and a record of every call (Calls()). Blocks with a wrong byte,
//   direction or length are refused, as the firmware refuses them.
//   SimReaderDiscovery (sim_reader_discovery.h): named simulated drives:
//   readers, USB sticks (AddNonReader: no vendor block), foreign devices
//   (identify, but no reader record) and nodes that cannot be opened.
#include "reader-sim/pty_bus.h"
#include "reader-sim/reader_model.h"
#include "reader-sim/sim_fault.h"
#include "reader-sim/sim_reader_discovery.h"
#include "reader-sim/sim_scsi_transport.h"
