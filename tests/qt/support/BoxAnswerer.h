// SPDX-License-Identifier: MIT
// BoxAnswerer: stands in for the user in front of the application's message boxes. While it
// lives it watches for a message box to come up, notes what the box showed and answers it the
// way it was told, so a test that opens boxes never waits for a person.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class BoxAnswerer : public QObject {
    Q_OBJECT

  public:
    enum class Answer { kOk, kCancel, kEscape, kCloseBox };

    struct Box {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;    // button texts, in the order they were added
        QString defaultButton;  // text of the default button
    };

    explicit BoxAnswerer(Answer answer = Answer::kOk, QObject* parent = nullptr);

    const QList<Box>& boxes() const { return boxes_; }

  private:
    void poll();

    Answer answer_;
    QTimer timer_;
    QPointer<QMessageBox> answeredBox_;
    QList<Box> boxes_;
};
