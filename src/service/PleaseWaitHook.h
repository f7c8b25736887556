#pragma once
// The service layer shows no windows. The application installs these at start-up so that a
// request asked to show the please-wait window can do so; by default they do nothing.
#include <functional>

namespace Quillon {
void SetPleaseWaitHooks(std::function<void()> show, std::function<void()> hide);
void RunShowPleaseWaitHook();
void RunHidePleaseWaitHook();
}
