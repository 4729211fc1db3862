#include "engine/resource/sound/DecoderFaultGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace Orvin::Resource::SoundManager {

namespace {

// The guarded call running on this thread, if any.
thread_local sigjmp_buf* t_guard = nullptr;

struct sigaction g_previous_action;
std::once_flag g_installed;

void OnArithmeticFault(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* guard = t_guard) {
        t_guard = nullptr;
        siglongjmp(*guard, 1);
    }
    // Not a guarded call: whatever handled the fault before handles it now.
    if ((g_previous_action.sa_flags & SA_SIGINFO) != 0 && g_previous_action.sa_sigaction != nullptr) {
        g_previous_action.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous_action.sa_handler != SIG_DFL && g_previous_action.sa_handler != SIG_IGN) {
        g_previous_action.sa_handler(signal);
        return;
    }
    // Otherwise the fault ends the process as an unhandled one does: raised
    // again, it arrives once the handler returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGFPE, &fallback, nullptr);
    raise(SIGFPE);
}

void InstallHandler() {
    struct sigaction action = {};
    action.sa_sigaction = &OnArithmeticFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGFPE, &action, &g_previous_action);
}

}  // namespace

bool RunGuarded(void (*call)(void* context), void* context) {
    std::call_once(g_installed, InstallHandler);
    sigjmp_buf guard;
    sigjmp_buf* const outer = t_guard;
    // The signal mask is saved and restored: whatever runs the handler (the
    // system, or a sanitizer's wrapper around it) may block signals while it
    // runs, and the handler is left by the jump.
    if (sigsetjmp(guard, 1) != 0) {
        t_guard = outer;
        return false;
    }
    t_guard = &guard;
    call(context);
    t_guard = outer;
    return true;
}

}  // namespace Orvin::Resource::SoundManager
