/*
 * Decides whether a call to the host activity would find a method, by looking its name up in a
 * fixed table and testing the arguments against the form stored there. The form tests rest on one
 * template that compares the number of arguments and the type held by each. Nothing is changed or
 * sent: the caller gets a yes or no and, on request, a reason.
 */
#include "engine/host/host_activity_methods.h"

#include <map>
#include <variant>
#include <vector>

namespace Engine::HostActivityMethods {
namespace {

// Argument shapes, several of them shared by many methods. A new one needs its own case in
// FormHolds, or its calls are rejected.
enum class Form { None, EmptyStrings, ScorePairs, HomeMode, Point, OneString, SaveToAlbum, AdByType };

// Built on the first call and kept for the whole run, so the returned reference stays valid. Names
// match exactly, including case.
const std::map<std::string, Form>& Table() {
    static const std::map<std::string, Form> table = {
        {"GetAppParameter", Form::None},
        {"retrieveUrlForPrivacyPolicy", Form::None},
        {"retrieveUrlForTermOfUse", Form::None},
        {"retrieveFeedbackContent", Form::None},
        {"preLoadNative", Form::EmptyStrings},
        {"hideSettingNative", Form::EmptyStrings},
        {"showGalleryNative", Form::EmptyStrings},
        {"hideGalleryNative", Form::EmptyStrings},
        {"showNoScorePop", Form::EmptyStrings},
        {"onEditSettingBtnClick", Form::EmptyStrings},
        {"showCaptureUI", Form::EmptyStrings},
        {"onClickBtnCapture", Form::EmptyStrings},
        {"showAndroidSaveSuc", Form::EmptyStrings},
        {"showScorePop", Form::ScorePairs},
        {"onEditHomeBtnClick", Form::HomeMode},
        {"showSettingNative", Form::Point},
        {"startShare", Form::OneString},
        {"logFirebaseEvent", Form::OneString},
        {"saveToAlbum", Form::SaveToAlbum},
        {"showAdByType", Form::AdByType},
    };
    return table;
}

template <class T>
bool Is(const HostValue& v) {
    // Tests the alternative the variant holds now; no conversion between types is tried.
    return std::holds_alternative<T>(v);
}

template <class... T>
bool Shape(const std::vector<HostValue>& args) {
    // The count must match first, which keeps every index below in range.
    if (args.size() != sizeof...(T)) return false;
    size_t i = 0;
    // The fold runs left to right and stops at the first mismatch, so i++ pairs the first type
    // with args[0], the second with args[1] and so on.
    return (Is<T>(args[i++]) && ...);
}

const std::vector<std::string>* Strings(const std::vector<HostValue>& args) {
    // The pointer refers into args and lives only as long as it does; null means anything but a
    // single string array.
    return Shape<std::vector<std::string>>(args) ? &std::get<std::vector<std::string>>(args[0]) : nullptr;
}

bool FormHolds(Form form, const std::vector<HostValue>& args) {
    switch (form) {
        case Form::None:
            return args.empty();
        case Form::EmptyStrings:
            // One argument must be present and hold no strings; a call with no arguments fails.
            return Strings(args) && Strings(args)->empty();
        case Form::ScorePairs:
            // Only evenness is tested: an empty array passes, three strings do not.
            return Strings(args) && Strings(args)->size() % 2 == 0;
        case Form::HomeMode: {
            const auto* s = Strings(args);
            return s && s->size() == 1 && ((*s)[0] == "normal" || (*s)[0] == "diy");
        }
        case Form::Point:
            // Shape comes first because std::get throws when the variant holds another type.
            return Shape<std::vector<double>>(args) && std::get<std::vector<double>>(args[0]).size() == 2;
        case Form::OneString:
            return Shape<std::string>(args);
        case Form::SaveToAlbum:
            return Shape<std::string, std::string, HostHandle, std::string, int32_t>(args);
        case Form::AdByType:
            return Shape<int32_t, std::string, int32_t, int32_t, std::string>(args);
    }
    // Reached only by a value outside the enumerators, which matches nothing.
    return false;
}

}  // namespace

// On success `why` is left untouched, so read it only after false.
bool Matches(const HostCall& call, std::string* why) {
    if (call.target != HostTarget::Activity) return true;
    auto found = Table().find(call.method);
    if (found == Table().end()) {
        if (why) *why = "the host activity has no method '" + call.method + "'";
        return false;
    }
    if (FormHolds(found->second, call.args)) return true;
    if (why) {
        std::string args;
        for (size_t i = 0; i < call.args.size(); ++i)
            args += (i ? ", " : "") + DescribeHostValue(call.args[i]);
        *why = "the host activity's '" + call.method + "' takes no arguments of the form (" + args + ")";
    }
    return false;
}

}  // namespace Engine::HostActivityMethods
