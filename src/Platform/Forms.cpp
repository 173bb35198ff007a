/*
 * Runs the message loop and hands each message to a form's handlers. Run shows the main form, then
 * each turn takes one message or, when there is none, calls the idle hook. A message passes
 * OnMessage first and, unless handled there, goes to the form whose handle it names. Terminate
 * only posts a quit message, so the loop ends when that message is taken, not at the call. Errors
 * from the other form and loop handlers end in HandleException.
 */
#include "Platform/Forms.h"

#include <climits>
#include <cstring>

#include "Host/Host.h"
#include "Platform/Input.h"
#include "Platform/System.h"

namespace Platform {

namespace {

// Throws instead of returning null, so callers use the result unchecked.
SystemBackend& System() {
    SystemBackend* system = CurrentSystemBackend();
    if (system == nullptr) throw Exception("No window system backend");
    return *system;
}

TShiftState ShiftOf(int32_t modifiers) {
    TShiftState shift = 0;
    if (modifiers & KEYMOD_SHIFT) shift |= ssShift;
    if (modifiers & KEYMOD_CTRL) shift |= ssCtrl;
    if (modifiers & KEYMOD_ALT) shift |= ssAlt;
    return shift;
}

}  // namespace

// --- forms ------------------------------------------------------------------

TForm::TForm(TApplication& application, const WindowDesign& design) : application_(application), design_(design) {
    handle_ = System().CreateWindow(design_);
}

TForm::~TForm() {
    // The backend may be gone before the last form is. System() would throw then, and a throw
    // leaving a destructor terminates the program.
    if (handle_ != 0 && CurrentSystemBackend() != nullptr) CurrentSystemBackend()->DestroyWindow(handle_);
}

void TForm::ApplyStyle() {
    if (handle_ == 0) return;
    // The whole style is rebuilt from the stored fields at each change, so the setters work in any
    // order.
    WindowStyle style;
    style.color = color_;
    style.borderless = borderStyle_ == TBorderStyle::bsNone;
    style.cursorHidden = cursor_ == TCursor::crNone;
    System().SetWindowStyle(handle_, style);
}

void TForm::SetColor(TColor color) {
    color_ = color;
    ApplyStyle();
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    ApplyStyle();
}

void TForm::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    ApplyStyle();
}

void TForm::Close() {
    // On any other form this does nothing: the form keeps its window and its place in the
    // application.
    if (application_.MainForm() == this) application_.Terminate();
}

void TForm::Show() {
    if (handle_ != 0) System().ShowWindow(handle_);
    if (OnShow) OnShow(this);
}

void TForm::KeyDown(const TMsg& msg) {
    // The handler gets this copy by reference. Setting it to 0 consumes the key, and the Alt+F4
    // test below then fails.
    uint16_t key = static_cast<uint16_t>(msg.wParam);
    if (OnKeyDown) OnKeyDown(this, key, ShiftOf(msg.lParam));
    // The window's own handling of a key nobody consumed: Alt+F4 closes.
    if (key == VK_F4 && msg.message == WM_SYSKEYDOWN) Close();
}

void TForm::Dispatch(const TMsg& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: KeyDown(msg); break;
        case WM_PAINT:
            if (OnPaint) OnPaint(this);
            break;
        case WM_CLOSE: Close(); break;
        default: break;
    }
}

// --- the application ----------------------------------------------------------

TApplication::TApplication() : exeName_(ExecutablePath()) {}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() {
    // Clearing both flags lets an application that was terminated run again; its forms are kept.
    terminated_ = false;
    stopped_ = false;
}

// The file name without its folder, first letter raised: /usr/games/lumaris gives Lumaris.
std::string TApplication::Title() const {
    size_t slash = exeName_.find_last_of('/');
    std::string name = slash == std::string::npos ? exeName_ : exeName_.substr(slash + 1);
#ifdef _WIN32
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
#endif
    if (name.empty()) return "Lumaris";
    // toupper is undefined for negative values other than EOF, so a byte above 127 must pass
    // through unsigned char.
    name[0] = static_cast<char>(toupper(static_cast<unsigned char>(name[0])));
    return name;
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    // Set before OnCreate runs, so the first form's handler already finds itself as MainForm(). If
    // OnCreate throws, the error is reported and the form stays.
    if (mainForm_ == nullptr) mainForm_ = created;
    try {
        if (created->OnCreate) created->OnCreate(created);
    } catch (const Exception& error) {
        HandleException(created, error);
    }
}

void TApplication::HandleException(TObject* sender, const Exception& error) {
    if (OnException) {
        OnException(sender, error);
        return;
    }
    ShowException(error);
}

void TApplication::ShowException(const Exception& error) { ShowStandardError(Title(), error.Message); }

void TApplication::Terminate() {
    // However often closing is asked for, one quit message is posted.
    if (terminated_) return;
    terminated_ = true;
    TMsg quit;
    quit.message = WM_QUIT;
    System().PostMessage(quit);
}

void TApplication::ShowMainForm() {
    if (mainForm_ == nullptr) return;
    try {
        mainForm_->Show();
    } catch (const Exception& error) {
        HandleException(mainForm_, error);
    }
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    ShowMainForm();
    // Without any display no key can ever reach the window: do not wait.
    if (!System().HasDisplay()) return;
    while (!stopped_) HandleMessage();
}

bool TApplication::ProcessMessage() {
    TMsg msg;
    if (!System().PeekMessage(msg)) return false;
    if (msg.message == WM_QUIT) {
        stopped_ = true;
        // False also means that no message was waiting. stopped_ tells the two apart in
        // HandleMessage, so quitting skips the idle hook and its wait.
        return false;
    }
    bool handled = false;
    // An error escaping this hook is not caught here: it ends the loop.
    if (OnMessage) OnMessage(msg, handled);
    if (!handled) Dispatch(msg);
    return true;
}

void TApplication::HandleMessage() {
    if (!ProcessMessage() && !stopped_) Idle();
}

void TApplication::Idle() {
    // Without a hook, or when it leaves done alone, the loop waits for a message. A hook that sets
    // done to false is called again on the next turn that finds no message.
    bool done = true;
    try {
        if (OnIdle) OnIdle(this, done);
    } catch (const Exception& error) {
        HandleException(this, error);
    }
    if (done) System().WaitMessage();
}

void TApplication::SizeChanged(uint32_t kind) {
    // Only changes get through: a second SIZE_RESTORED in a row, or one with no minimise before
    // it, calls no hook.
    if (kind == SIZE_MINIMIZED && !minimized_) {
        minimized_ = true;
        if (OnMinimize) OnMinimize(this);
    } else if (kind == SIZE_RESTORED && minimized_) {
        minimized_ = false;
        if (OnRestore) OnRestore(this);
    }
}

void TApplication::Dispatch(const TMsg& msg) {
    try {
        if (msg.message == WM_SIZE) {
            SizeChanged(msg.wParam);
            return;
        }
        for (auto& form : forms_)
            if (form->Handle() == msg.window || msg.window == 0) {
                // A window of 0 matches the first form in the list, so such a message goes to the
                // oldest form and no other.
                form->Dispatch(msg);
                break;
            }
    } catch (const Exception& error) {
        HandleException(this, error);
    }
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        // Out of the list before OnDestroy runs, so a handler that calls DestroyForms cannot reach
        // this form a second time.
        std::unique_ptr<TForm> form = std::move(forms_.back());
        forms_.pop_back();
        try {
            if (form->OnDestroy) form->OnDestroy(form.get());
        } catch (const Exception& error) {
            HandleException(form.get(), error);
        }
        // Cleared only after OnDestroy, whose handler can still ask for MainForm(). The form and
        // its window go at the end of this pass.
        if (form.get() == mainForm_) mainForm_ = nullptr;
    }
}

}  // namespace Platform
