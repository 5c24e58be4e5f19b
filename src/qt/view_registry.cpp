#include "qt/view_registry.h"

#include "qt/qt_dialog_view.h"

namespace {

template <typename Logic, typename View>
std::unique_ptr<QtDialogView> Try(CDialog& logic, QWidget* parent) {
  if (auto* typed = dynamic_cast<Logic*>(&logic)) return std::make_unique<View>(*typed, parent);
  return nullptr;
}

}  // namespace

std::unique_ptr<QtDialogView> CreateDialogView(CDialog& logic, QWidget* parent) {
  using Factory = std::unique_ptr<QtDialogView> (*)(CDialog&, QWidget*);
  static const Factory factories[] = {
      nullptr,  // views are added here: Try<CPasswordDlg, PasswordDlgView>, ...
  };
  for (Factory factory : factories)
    if (factory)
      if (auto view = factory(logic, parent)) return view;
  return nullptr;
}
