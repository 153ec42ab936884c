#pragma once
// PravicyPanel: the privacy links (the privacy panel's buttons and the settings window's).
//
//   OnClickPrivacyPolicyButton()      the host activity's "retrieveUrlForPrivacyPolicy" (no
//                                     arguments) gives the address; it opens in the system browser
//   OnClickServiceAgreementButton()   the same with "retrieveUrlForTermOfUse"
// Only an http or https address opens, through the platform's link handler and never a shell
// (Core::UrlOpener::OpenWebPage); an empty or other answer is logged and opens nothing.
// Main thread only.

class PravicyPanel {
  public:
    static void OnClickPrivacyPolicyButton();
    static void OnClickServiceAgreementButton();
};
