#pragma once

namespace tesmar {

// Calls work(argument). On Windows an access violation inside it ends the call, which then returns
// normally; every other fault passes to the caller's handlers. Elsewhere it is a plain call.
//
// The work may be abandoned at any instruction, so it must own nothing, and it must not throw.
extern "C" void tesmarCallGuarded(void (*work)(void*), void* argument);

template <class Work>
void runGuarded(Work work)
{
    tesmarCallGuarded([](void* closure) { (*static_cast<Work*>(closure))(); }, &work);
}

} // namespace tesmar
