#pragma once
// Which Qt view shows which dialog logic. Every view is listed in
// view_registry.cpp; a dialog without a view opens nothing.
#include <memory>

class CDialog;
class QWidget;
class QtDialogView;

std::unique_ptr<QtDialogView> CreateDialogView(CDialog& logic, QWidget* parent);
