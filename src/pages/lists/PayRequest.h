#pragma once
// The settlement request of the main window's menu (action aPayRequest): asks the user to
// confirm, asks the web service to settle the shop's account and reports the outcome. It opens
// no page and keeps nothing: every run sends one new request.

namespace Quillon {

// The handler of the main window's aPayRequest. Failures of the request (and an answer without
// "success") are thrown to the caller, whose error report shows them.
void aPayRequestExecute();

} // namespace Quillon
