#pragma once
// The application object and its forms: a message loop with per-message,
// idle, exception, minimise and restore hooks, and forms whose events are
// bound to handler methods.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Exception.h"
#include "Platform/Messages.h"
#include "Platform/System.h"
#include "Platform/Types.h"

namespace Platform {

class TObject {
public:
    virtual ~TObject() = default;
};

using TColor = uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBtnFace = 0xF0F0F0;

enum class TBorderStyle { bsSizeable, bsNone };
enum class TCursor { crDefault, crNone };

// Modifiers held with a key.
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 0x1;
inline constexpr TShiftState ssAlt = 0x2;
inline constexpr TShiftState ssCtrl = 0x4;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TMessageEvent = std::function<void(TMsg& msg, bool& handled)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using TExceptionEvent = std::function<void(TObject* sender, const Exception& error)>;

class TApplication;

class TForm : public TObject {
public:
    TForm(TApplication& application, const WindowDesign& design);
    ~TForm() override;

    HWND Handle() const { return handle_; }
    const std::string& Caption() const { return design_.caption; }

    void SetColor(TColor color);
    void SetBorderStyle(TBorderStyle style);
    void SetCursor(TCursor cursor);
    TColor Color() const { return color_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    TCursor Cursor() const { return cursor_; }

    // Closing the main form ends the application.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;
    TKeyEvent OnKeyDown;

protected:
    TApplication& Application() { return application_; }
    const TApplication& Application() const { return application_; }

private:
    friend class TApplication;
    void Show();
    void Dispatch(const TMsg& msg);
    void KeyDown(const TMsg& msg);
    void ApplyStyle();

    TApplication& application_;
    WindowDesign design_;
    HWND handle_ = 0;
    TColor color_ = clBtnFace;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TCursor cursor_ = TCursor::crDefault;
};

class TApplication : public TObject {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();

    // Creates a form, stores it in `variable` and then runs its OnCreate.
    // The first form created is the main form.
    template <class Form>
    void CreateForm(Form*& variable) {
        auto form = std::make_unique<Form>(*this);
        variable = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form, then runs the message loop until terminated.
    void Run();
    // Makes the main form visible, which runs its OnShow.
    void ShowMainForm();
    void Terminate();
    bool Terminated() const { return terminated_; }
    bool Stopped() const { return stopped_; }
    // Destroys every form (their OnDestroy runs), last created first.
    void DestroyForms();

    // Errors of handlers reach OnException, or without it the standard report.
    void HandleException(TObject* sender, const Exception& error);
    void ShowException(const Exception& error);

    const std::string& ExeName() const { return exeName_; }
    void SetExeName(std::string path) { exeName_ = std::move(path); }
    std::string Title() const;
    TForm* MainForm() const { return mainForm_; }

    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

    // One turn of the loop: one message, or one idle call. Public so tests
    // can drive the loop step by step.
    void HandleMessage();

private:
    void Adopt(std::unique_ptr<TForm> form);
    bool ProcessMessage();
    void Idle();
    void Dispatch(const TMsg& msg);
    void SizeChanged(uint32_t kind);

    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    std::string exeName_;
    bool terminated_ = false;  // Terminate was called
    bool stopped_ = false;     // the quit message was taken: the loop ends
    bool minimized_ = false;
};

}  // namespace Platform
