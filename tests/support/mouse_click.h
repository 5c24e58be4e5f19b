/*
 * Sends a left press and then a release straight to one widget at a local point, with the matching
 * global point worked out from the widget.
 */
#pragma once
// A left click (press and release) delivered straight to a widget.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void Click(QWidget* target, QPoint position) {
  QPointF global = target->mapToGlobal(QPointF(position));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(position), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  // After the release no button is held any more, so the held-buttons state is NoButton.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(position), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}
