// SPDX-License-Identifier: MIT
#include "Lreset.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <cstdlib>
#include <string_view>

#include "ApplicationPrompt.h"
#include "Artwork.h"
#include "CoolBtn.h"
#include "CoolImages.h"
#include "CoolMemo.h"
#include "CoolPanel.h"
#include "Exception.h"
#include "FontSubstitution.h"
#include "FrameMargins.h"
#include "LresetForm.h"
#include "MemoLog.h"
#include "PresenceCheck.h"
#include "ProductTexts.h"
#include "ResetProcedure.h"
#include "TApplication.h"
#include "WidgetSwitch.h"
#include "ui_Lreset.h"

TForm1* Form1 = nullptr;

namespace {

// A window whose artwork cannot be read is not shown at all: its construction fails.
QImage pictureOrRaise(const QString& path) {
    QString why;
    QImage picture = TCoolImages::readPicture(path, &why);
    if (picture.isNull()) {
        throw lreset::Exception(why.toStdString());
    }
    return picture;
}

// What a screen reader says of the window and the two controls that show no text of their
// own. A plain QWidget window is announced as a filler; this one is the program's window.
constexpr const char* kLogName = "Message log";
constexpr const char* kLogoName = "lreset logo";

QAccessibleInterface* formAsWindow(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm1") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

TForm1::TForm1(lreset::Hive& hive, QWidget* parent) : TForm1(hive, nullptr, parent) {}

TForm1::TForm1(lreset::Hive& hive, lreset::Prompt& prompt, QWidget* parent)
    : TForm1(hive, &prompt, parent) {}

TForm1::TForm1(lreset::Hive& hive, lreset::Prompt* prompt, QWidget* parent)
    : QWidget(parent), hive_(hive) {
    if (prompt == nullptr) {
        ownPrompt_ = std::make_unique<lreset::ApplicationPrompt>();
        prompt = ownPrompt_.get();
    }
    prompt_ = prompt;

    lreset::registerArtwork();
    lreset::substituteWindowsFonts();

    Ui::TForm1 ui;
    ui.setupUi(this);
    // Named in code: uic names a parameter after the form's root, which must not be Form1.
    setObjectName(QStringLiteral("Form1"));
    CoolPanel1 = ui.CoolPanel1;
    Image1 = ui.Image1;
    Reinit = ui.Reinit;
    CoolBtn2 = ui.CoolBtn2;
    Cool = ui.Cool;
    CoolBtn1 = ui.CoolBtn1;

    // A fixed-size window asking for a title bar and a close box only. Not Qt::Tool: many
    // window managers leave a utility window out of the taskbar, and some give it no close
    // box, and this is the program's only window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    static const bool announcedAsWindow = (QAccessible::installFactory(&formAsWindow), true);
    (void)announcedAsWindow;
    setAccessibleName(windowTitle());
    Image1->setAccessibleName(QString::fromLatin1(kLogoName));
    Cool->setAccessibleName(QString::fromLatin1(kLogName));
    Image1->setPixmap(QPixmap::fromImage(pictureOrRaise(QStringLiteral(":/logo.gif"))));
    Image1->resize(Image1->pixmap().size());

    CoolImages1 = new TCoolImages(this);
    CoolImages1->setObjectName(QStringLiteral("CoolImages1"));
    CoolImages1->add(pictureOrRaise(QStringLiteral(":/wallpaper.jpg")));
    CoolPanel1->setCoolImages(CoolImages1);
    CoolPanel1->setIdWallpaper(lreset::kLresetForm.CoolPanel1.idWallpaper);

    log_ = std::make_unique<lreset::MemoLog>(*Cool);
    reinitSwitch_ = std::make_unique<lreset::WidgetSwitch>(*Reinit);

    // A failure that a click handler lets out goes to the application's failure display.
    const auto wire = [this](TCoolBtn* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] {
            TApplication::runHandler([this, handler] { (this->*handler)(); });
        });
    };
    wire(Reinit, &TForm1::ReinitClick);
    wire(CoolBtn2, &TForm1::CoolBtn2Click);
    wire(CoolBtn1, &TForm1::CoolBtn1Click);

    // The panel covers the whole client area and paints every pixel of it, so Qt never asks
    // the window itself to paint: the panel's paint is the window's paint.
    CoolPanel1->installEventFilter(this);

    // Taken when the window first becomes active.
    Reinit->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::CoolBtn2Click() {
    std::exit(0);
}

void TForm1::FormPaint() {
    if (Cool->lineCount() != 0) {
        return;
    }
    lreset::runPresenceCheck(hive_, *log_, *reinitSwitch_);
}

void TForm1::ReinitClick() {
    lreset::runResetProcedure(hive_, *log_, *prompt_);
}

void TForm1::CoolBtn1Click() {
    for (const std::string_view line : lreset::kAboutLines) {
        log_->append(line);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CoolPanel1 && event->type() == QEvent::Paint) {
        schedulePaintCheck();
    }
    return QWidget::eventFilter(watched, event);
}

// The check runs just after the paint that asked for it rather than inside it: it reads and
// may write the hive, changes the log and may raise, none of which belongs in the middle of
// painting. Paints that come while a check is already due add nothing.
// Once the log holds a line the check would do nothing, so the panel's many later repaints
// (under a blinking caret, say) queue nothing at all.
void TForm1::schedulePaintCheck() {
    if (paintCheckPending_ || !Cool->document()->isEmpty()) {
        return;
    }
    paintCheckPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintCheckPending_ = false;
            TApplication::runHandler([this] { FormPaint(); });
        },
        Qt::QueuedConnection);
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred on the screen, frame and all, whenever the program shows it; not when the window
    // system shows it again (restored from minimised, say), so a window the user moved stays
    // put. The window is not on screen yet: the frame it will get is asked for beforehand, so
    // that it appears in its place rather than jumping there once framed.
    if (!event->spontaneous()) {
        if (const QScreen* where = screen()) {
            const QMargins frame = lreset::expectedFrameMargins(*this);
            QRect outer(QPoint(), size().grownBy(frame));
            outer.moveCenter(where->geometry().center());
            setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size()));
        }
    }
    QWidget::showEvent(event);
}
