// SPDX-License-Identifier: MIT
#include "TApplication.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>

#include "Artwork.h"
#include "Exception.h"
#include "FailureText.h"
#include "HintStyle.h"
#include "Prompt.h"
#include "StopSignals.h"

namespace {

constexpr std::uint32_t kMbTypeMask = 0x0F;
constexpr std::uint32_t kMbIconMask = 0xF0;
constexpr std::uint32_t kMbIconQuestion = 0x20;
constexpr std::uint32_t kMbIconInformation = 0x40;

QMessageBox::Icon iconFor(std::uint32_t flags) {
    switch (flags & kMbIconMask) {
        case lreset::kMbIconStop:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case lreset::kMbIconExclamation:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

TApplication::ProgramName& TApplication::programNameOnly(int argc, char** argv) {
    static ProgramName name;
    name.argv[0] = argc > 0 ? argv[0] : nullptr;
    name.argc = name.argv[0] != nullptr ? 1 : 0;
    return name;
}

TApplication::TApplication(int& argc, char** argv) : TApplication(programNameOnly(argc, argv)) {}

TApplication::TApplication(ProgramName& name) : QApplication(name.argc, name.argv) {
    lreset::registerArtwork();
    // The sizes a title bar and a taskbar ask for; QIcon decodes every file it is given at
    // once, and the 256-pixel artwork alone would cost start-up a tenth of its time.
    QIcon icon;
    for (const int size : {32, 48, 64}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/lreset.png").arg(size), QSize(size, size));
    }
    setWindowIcon(icon);
    setDesktopFileName(QStringLiteral("lreset"));
    setStyle(new lreset::HintStyle);
    // A logout's SIGTERM, Ctrl+C in the terminal that started lreset or that terminal closing
    // end the loop as the close box does, so that everything is closed on the way out.
    if (const int stop = lreset::stopSignalDescriptor(); stop >= 0) {
        auto* notifier = new QSocketNotifier(stop, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [] { QCoreApplication::exit(0); });
    }
}

// The windows go before the rest of the application object does.
TApplication::~TApplication() {
    forms_.clear();
}

QString TApplication::Title() {
    return applicationName();
}

// Only the name is set, not a display name: Qt would append a display name to every window
// title, and the main window's caption must read as it is.
void TApplication::setTitle(const QString& title) {
    setApplicationName(title);
}

int TApplication::Run() {
    if (forms_.empty()) {
        return 0;
    }
    forms_.front()->show();
    return exec();
}

void TApplication::ShowException(const std::exception& failure) {
    const std::string text = lreset::failureText(failure.what());
    MessageBox(QString::fromStdString(text), Title(), lreset::kMbOk | lreset::kMbIconStop);
}

int TApplication::MessageBox(const QString& text, const QString& caption, std::uint32_t flags) {
    const std::uint32_t buttons = flags & kMbTypeMask;
    if (buttons != lreset::kMbOk && buttons != lreset::kMbOkCancel) {
        return 0;
    }
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(iconFor(flags));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setEscapeButton(buttons == lreset::kMbOkCancel ? box.addButton(QMessageBox::Cancel) : ok);
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok ? lreset::kIdOk : lreset::kIdCancel;
}

void TApplication::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        HandleException(failure);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        // Failures from outside the lreset family are shown the same way rather than ending
        // the process.
        HandleException(failure);
    }
    return true;
}

void TApplication::HandleException(const std::exception& failure) {
    // End a drag in progress first; the box is about to take the input.
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    if (dynamic_cast<const lreset::EAbort*>(&failure) != nullptr) {
        return;
    }
    ShowException(failure);
}
