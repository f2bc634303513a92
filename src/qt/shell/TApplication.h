// SPDX-License-Identifier: MIT
// TApplication: lreset's application object. It holds the title, owns the windows made
// through CreateForm (the first one is the main window) and runs the event loop until the
// main window is closed, or until a stop signal arrives (see StopSignals.h; catch them before
// making the application).
//
// A failure that leaves the handling of an event, a click or a paint handler say, is caught
// here: an lreset::EAbort is dropped without a word; any other failure is shown in the
// failure display (ShowException), and the loop goes on with the next event. The window that
// raised it stays open and usable.
//
// Everything here belongs to the GUI thread.
#pragma once

#include <QApplication>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TApplication : public QApplication {
    Q_OBJECT

  public:
    // lreset takes no arguments: every one is ignored, Qt's own options (-style, -stylesheet,
    // -reverse, -qwindowtitle...) too, so that no argument changes what the program does.
    // Sets the program icon and the tooltip timing for the whole application.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The title names the application to the desktop and captions the failure display.
    static QString Title();
    static void setTitle(const QString& title);

    // Builds a window of class Form from `args` and keeps it until the application ends. The
    // first window made this way is the main window. `reference` is null until the window is
    // built, and stays null when building it throws; the exception then leaves this call.
    template <class Form, class... Args>
    void CreateForm(Form*& reference, Args&&... args);

    // Shows the main window (it centres itself) and handles events until it is closed.
    // Returns at once when there is no main window.
    int Run();

    // The failure display: the failure's message, with a full stop added by the rule of
    // lreset::failureText, under the title, with an OK button and the stop icon. Returns when
    // the user has closed it.
    static void ShowException(const std::exception& failure);

    // A message box modal to the whole application: `text` under `caption`, with the buttons
    // and icon that `flags` name (the platform's MB_ numbering, see Prompt.h; MB_OK and
    // MB_OKCANCEL are the button sets offered). The first button is the default one. Returns
    // the answer: IDOK, or IDCANCEL for Cancel, Esc or the close box of an OK/Cancel box; 0,
    // and nothing shown, for a button set it does not offer.
    static int MessageBox(const QString& text, const QString& caption, std::uint32_t flags);

    // Runs an event handler that a widget calls from inside its own event handling, such as
    // a button's click. Qt's widgets are built without exception support, so a failure must
    // not travel back through them: it is handled here, exactly as notify handles one.
    static void runHandler(const std::function<void()>& handler);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    // What Qt is shown of the command line: the program's name alone. Qt keeps referring to
    // it for the application's lifetime, hence the static storage.
    struct ProgramName {
        int argc = 0;
        char* argv[2] = {nullptr, nullptr};
    };
    static ProgramName& programNameOnly(int argc, char** argv);
    explicit TApplication(ProgramName& name);

    static void HandleException(const std::exception& failure);

    std::vector<std::unique_ptr<QWidget>> forms_;
};

template <class Form, class... Args>
void TApplication::CreateForm(Form*& reference, Args&&... args) {
    reference = nullptr;
    forms_.reserve(forms_.size() + 1);
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    reference = form.get();
    forms_.push_back(std::move(form));
}
