// SPDX-License-Identifier: MIT
#include "BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

// The timer fires every 20 ms while the object lives. A modal box runs its own event loop, so poll
// still runs while the test is blocked inside the click that opened the box.
BoxAnswerer::BoxAnswerer(Answer answer, QObject* parent) : QObject(parent), answer_(answer) {
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
    timer_.start(20);
}

void BoxAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Ticks with no visible modal message box do nothing. So does the box already recorded, so a
    // box that is still up on later ticks is noted and answered once.
    if (box == nullptr || !box->isVisible() || box == answeredBox_) {
        return;
    }
    answeredBox_ = box;
    Box seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) {
        // Ampersands are dropped so a mnemonic such as "&Ok" is recorded as "Ok".
        seen.buttons << button->text().remove(QLatin1Char('&'));
    }
    if (QPushButton* def = box->defaultButton()) {
        seen.defaultButton = def->text().remove(QLatin1Char('&'));
    }
    boxes_ << seen;

    switch (answer_) {
        case Answer::kOk:
            // A box without an Ok button is left up and, being in answeredBox_, is not tried
            // again; the same holds for Cancel below.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            }
            break;
        case Answer::kCancel:
            if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) {
                cancel->click();
            }
            break;
        case Answer::kEscape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::kCloseBox:
            // Closes the box through its window handle, as the title bar's close button would.
            box->windowHandle()->close();
            break;
    }
}
