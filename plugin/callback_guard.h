// The one catch-all of the module's callbacks: nothing unwinds into the host.
#pragma once

// Runs the callback's body; whatever it throws gives the callback's neutral result.
template <typename Result, typename Body> Result GuardCallback(Result neutral, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return neutral;
    }
}
