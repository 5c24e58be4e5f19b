#include "qt/field_labels.h"

#include <QLabel>
#include <QWidget>

QString AccessibleLabelName(const QString& text) {
  QString name;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&&" stands for one '&'
    name += text[i];
  }
  name = name.trimmed();
  while (name.endsWith(u':')) name = name.chopped(1).trimmed();
  return name;
}

void FieldLabels::Bind(QLabel* label, QWidget* field, const QString& text) {
  QString marked = text;
  marked.replace(QStringLiteral("&"), QStringLiteral("&&"));
  for (qsizetype i = 0; i < marked.size(); ++i) {
    const QChar key = marked[i].toLower();
    if (!key.isLetterOrNumber() || taken.contains(key)) continue;
    taken.insert(key);
    marked.insert(i, u'&');
    break;
  }
  label->setText(marked);
  label->setBuddy(field);
  field->setAccessibleName(AccessibleLabelName(text));
}
