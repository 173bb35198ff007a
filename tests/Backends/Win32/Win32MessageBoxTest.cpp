// The error box on Windows shows the program's own Korean words: a start-up
// that fails in the form (exclusive full screen refused) puts the message into
// MessageBoxW, and the box's text read back from Windows is that message in
// UTF-16. Needs a display (under wine: an X server), as every box does.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Backends/Headless/HeadlessBackend.h"
#include "Backends/Win32/Win32Backend.h"
#include "DDraw/DDraw.h"
#include "DialogText.h"
#include "support/GameWorld.h"

namespace {

TEST(Win32MessageBoxOnDisplayTest, AFailedStartShowsItsKoreanMessageInTheBox) {
    TestSupport::TempDir dir;
    TestSupport::ResetScene();
    Platform::HeadlessBackend display(TestSupport::QuietOptions());
    Platform::FaultRule refused;
    refused.call = Platform::DDCall::SetCooperativeLevel;
    refused.result = DDraw::DDERR_GENERIC;
    display.Faults()->Add(refused);
    Platform::Win32Options windowed;
    windowed.fullScreen = false;
    Platform::Win32Backend system(windowed);
    Platform::ScopedBackends installed(&system, &display);

    std::wstring shown;
    std::thread reader([&] { shown = TestSupport::ReadAndCloseDialog(L"Error", 30000); });
    {
        Platform::TApplication application;
        application.SetExeName(dir.File("lumaris"));
        application.Initialize();
        application.CreateForm(MainUnt7::Basic);
        application.ShowMainForm();  // the box is shown, and closed by the reader
        application.DestroyForms();
        MainUnt7::Basic = nullptr;
    }
    reader.join();
    TestSupport::ResetScene();
    // Written here as a wide literal: the compiler's UTF-16, not the program's conversion.
    EXPECT_EQ(shown, L"배타적 풀스크린 얻기 실패");
}

}  // namespace
