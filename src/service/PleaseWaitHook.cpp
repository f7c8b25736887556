/*
 * Keeps one show and one hide callback in function-local statics, replaced together by
 * SetPleaseWaitHooks; running either does nothing while it is empty.
 */
#include "service/PleaseWaitHook.h"

namespace Quillon {
namespace {
std::function<void()>& showHook() { static std::function<void()> f; return f; }
std::function<void()>& hideHook() { static std::function<void()> f; return f; }
}

void SetPleaseWaitHooks(std::function<void()> show, std::function<void()> hide)
{
    showHook() = std::move(show);
    hideHook() = std::move(hide);
}

void RunShowPleaseWaitHook() { if (showHook()) showHook()(); }
void RunHidePleaseWaitHook() { if (hideHook()) hideHook()(); }
}
