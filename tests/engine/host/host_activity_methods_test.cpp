// The host activity's methods and the one form of arguments each takes: every call the game
// makes to the activity is checked against it (the desktop stand-in logs the ones no method
// would take, as the phone would find none).
#include "engine/host/host_activity_methods.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/host/desktop_host.h"
#include "tests/support/engine_test.h"

namespace {

using Engine::HostCall;
using Engine::HostHandle;
using Engine::HostTarget;
using Engine::HostValue;
using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;

// Builds a call aimed at the activity. The C++ type of each argument is part of the form being
// checked, so callers spell out Strings, Doubles or std::string.
HostCall Activity(const std::string& method, std::vector<HostValue> args) {
    return HostCall{HostTarget::Activity, method, std::move(args)};
}

// Runs a table of calls through Matches, comparing the verdict and whether a reason was given.
TEST(HostActivityMethodsTest, EachMethodTakesItsOwnFormOnly) {
    struct Case {
        HostCall call;
        bool matches;
    };
    // A handle is a kind of argument of its own, not a string. saveToAlbum needs it in third
    // place, and the row that leaves out the handle and the final number is refused.
    const HostValue context = HostHandle{"context"};
    // An empty argument list and one empty string array are different forms: GetAppParameter takes
    // the first, preLoadNative the second. The length of an array can matter too: showScorePop
    // accepts four strings but not one, and showSettingNative accepts two numbers but not one.
    const Case cases[] = {
        {Activity("GetAppParameter", {}), true},
        {Activity("retrieveFeedbackContent", {}), true},
        {Activity("retrieveUrlForTermOfUse", {Strings{}}), false},
        {Activity("preLoadNative", {Strings{}}), true},
        {Activity("showCaptureUI", {Strings{}}), true},
        {Activity("showCaptureUI", {}), false},  // no argument: no method takes it
        {Activity("onClickBtnCapture", {Strings{}}), true},
        {Activity("onClickBtnCapture", {}), false},
        {Activity("showGalleryNative", {Strings{"x"}}), false},
        {Activity("hideSettingNative", {Doubles{}}), false},
        {Activity("showAndroidSaveSuc", {Strings{}, Strings{}}), false},
        {Activity("showScorePop", {Strings{"Lipstick", "90", "Blush", "80"}}), true},
        {Activity("showScorePop", {Strings{"Lipstick"}}), false},
        {Activity("onEditHomeBtnClick", {Strings{"normal"}}), true},
        {Activity("onEditHomeBtnClick", {Strings{"diy"}}), true},
        {Activity("onEditHomeBtnClick", {Strings{}}), false},
        {Activity("showSettingNative", {Doubles{540, 300}}), true},
        {Activity("showSettingNative", {Doubles{540}}), false},
        {Activity("startShare", {std::string("{}")}), true},
        {Activity("logFirebaseEvent", {Strings{"retention_1"}}), false},
        {Activity("saveToAlbum", {std::string("PluginMgr"), std::string("SaveMediaFinishCb"), context,
                                  std::string("/p.jpg"), 0}),
         true},
        {Activity("saveToAlbum",
                  {std::string("PluginMgr"), std::string("SaveMediaFinishCb"), std::string("/p.jpg")}),
         false},
        {Activity("showAdByType", {1, std::string("ChaPing"), 1, 1, std::string()}), true},
        {Activity("showadbytype", {1, std::string("ChaPing"), 1, 1, std::string()}), false},  // case matters
        {Activity("noSuchMethod", {}), false},
        {HostCall{HostTarget::AdsManager, "anything", {}}, true},  // not the activity's
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a reason from an earlier row cannot carry over. It must
        // be empty exactly when the call matches.
        std::string why;
        EXPECT_EQ(Engine::HostActivityMethods::Matches(c.call, &why), c.matches) << c.call.method;
        EXPECT_EQ(why.empty(), c.matches) << c.call.method << ": " << why;
    }
}

class DesktopHostFormTest : public TestSupport::EngineTest {};

// Feeds a desktop host both good and bad calls and reads the complaints from the fixture's log.
TEST_F(DesktopHostFormTest, TheStandInLogsACallNoMethodWouldTakeAndCarriesOn) {
    Engine::DesktopHost host(Engine::DesktopHostSettings{});
    // The accepted call comes first because the log keeps growing: after a refused call, the check
    // that nothing was logged could no longer hold.
    host.Call(Activity("showCaptureUI", {Strings{}}));
    EXPECT_FALSE(log.Contains("the host activity"));
    host.Call(Activity("showCaptureUI", {}));
    EXPECT_TRUE(
        log.Contains("DesktopHost: the host activity's 'showCaptureUI' takes no arguments of the form ()"));
    // A query made after the refused call still gets its normal answer, so a mismatch is logged
    // without stopping the host.
    EXPECT_EQ(host.QueryString(Activity("GetAppParameter", {})), "Android,Production,,");
    // An unknown name gets a different message from a known name with wrong arguments. Queries are
    // checked as calls are.
    host.QueryString(Activity("retrieveUrlForTermsOfUse", {}));
    EXPECT_TRUE(log.Contains("the host activity has no method 'retrieveUrlForTermsOfUse'"));
}

}  // namespace
