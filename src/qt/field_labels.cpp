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
  // The first letter no other label has; failing that the first letter, which
  // Qt then shares (Alt+letter moves between the fields that have it).
  qsizetype mark = -1;
  for (qsizetype i = 0; i < marked.size(); ++i) {
    const QChar key = marked[i].toLower();
    if (!key.isLetterOrNumber() || (i > 0 && marked[i - 1] == u'&')) continue;
    if (mark < 0) mark = i;
    if (!taken.contains(key)) {
      mark = i;
      break;
    }
  }
  if (mark >= 0) {
    taken.insert(marked[mark].toLower());
    marked.insert(mark, u'&');
  }
  label->setText(marked);
  label->setBuddy(field);
  field->setAccessibleName(AccessibleLabelName(text));
}
