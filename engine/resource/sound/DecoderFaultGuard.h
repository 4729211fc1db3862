#pragma once

namespace Orvin::Resource::SoundManager {

// A damaged Vorbis stream whose headers open fine can make the decoder library
// divide by zero deep inside its residue decoding; no released version of the
// library checks for it. RunGuarded runs call(context) so that an arithmetic
// fault raised on this thread while it runs returns false instead of ending
// the process; true when the call ran to its end.
//
// After a fault the decoder that was running is in an unknown state: it must not
// be called again (only released). The call must hold no object with a
// destructor of its own: the fault leaves its frame without unwinding it.
// Faults outside a guarded call go to the handler that was there before.
bool RunGuarded(void (*call)(void* context), void* context);

// The same for a callable taking nothing.
template <typename F>
bool RunGuarded(F& call) {
    return RunGuarded([](void* context) { (*static_cast<F*>(context))(); }, &call);
}

}  // namespace Orvin::Resource::SoundManager
