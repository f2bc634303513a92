// SPDX-License-Identifier: MIT
// TForm1: lreset's main window. Its layout and artwork come from Lreset.ui, which a test holds
// to the form data (kLresetForm) that the Windows window is built from; this class wires
// the window's paint and the three buttons to the settings operations:
//   - every paint of the window while the message log is empty runs the presence check;
//   - REINIT runs the reset procedure, About appends three lines, EXIT ends the process.
// Failures that the operations let out leave the handlers, for the application to show.
//
// The window works on the hive it is given, which must outlive it. Construction throws
// lreset::Exception when a picture of the window cannot be read; nothing is shown then.
#pragma once

#include <QWidget>
#include <memory>

#include "Hive.h"
#include "Prompt.h"

class QLabel;
class TCoolBtn;
class TCoolImages;
class TCoolMemo;
class TCoolPanel;

namespace lreset {
class EnableSwitch;
class MessageLog;
}  // namespace lreset

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    // The reset's warning is asked through the application's message box.
    explicit TForm1(lreset::Hive& hive, QWidget* parent = nullptr);
    // The reset's warning is asked through `prompt`, which must outlive the window.
    TForm1(lreset::Hive& hive, lreset::Prompt& prompt, QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, owned by the window, in the form's order. All but CoolImages1 come from
    // Lreset.ui; the picture list is made in code once the form is set up.
    TCoolPanel* CoolPanel1 = nullptr;
    QLabel* Image1 = nullptr;
    TCoolImages* CoolImages1 = nullptr;
    TCoolBtn* Reinit = nullptr;
    TCoolBtn* CoolBtn2 = nullptr;
    TCoolMemo* Cool = nullptr;
    TCoolBtn* CoolBtn1 = nullptr;

  public slots:
    // EXIT: ends the process at once with exit code 0; the window is not closed first.
    void CoolBtn2Click();
    // Runs the presence check, unless the message log already holds a line.
    void FormPaint();
    // REINIT: the reset procedure, after the user confirms its warning.
    void ReinitClick();
    // About: appends the version and what the utility is for, in English and in French.
    void CoolBtn1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    TForm1(lreset::Hive& hive, lreset::Prompt* prompt, QWidget* parent);
    void schedulePaintCheck();

    lreset::Hive& hive_;
    std::unique_ptr<lreset::Prompt> ownPrompt_;
    lreset::Prompt* prompt_ = nullptr;
    std::unique_ptr<lreset::MessageLog> log_;
    std::unique_ptr<lreset::EnableSwitch> reinitSwitch_;
    bool paintCheckPending_ = false;
};

// The one main window, set once it has been built; null before, and if building it failed.
extern TForm1* Form1;
