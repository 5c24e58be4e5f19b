#pragma once
// Labels that name their fields. Each label becomes its field's buddy with an
// Alt mnemonic, and the field's accessible name is the label's text, so a
// screen reader names the field and Alt+letter reaches it. One FieldLabels per
// window keeps the window's mnemonics distinct.
#include <QSet>
#include <QString>

class QLabel;
class QWidget;

class FieldLabels {
 public:
  // Call before a window's labels are (re)texted, e.g. after a language change.
  void Restart() { taken.clear(); }
  // Gives `label` the text with a mnemonic on its first letter not yet taken
  // in this window, makes it `field`'s buddy and names `field` after it.
  void Bind(QLabel* label, QWidget* field, const QString& text);

 private:
  QSet<QChar> taken;
};

// The name a screen reader should say for a field labelled `text`: without
// mnemonic marks and the trailing colon ("Password :" -> "Password").
QString AccessibleLabelName(const QString& text);
