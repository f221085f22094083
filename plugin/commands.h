// Callbacks the host drives. None lets an exception escape.
#pragma once

#include <cstdint>

// Returns 0 once the create callbacks are registered, -1 when registration fails or throws.
extern "C" int Startup(intptr_t first, intptr_t second, intptr_t third, intptr_t hostArg) noexcept;

int CreateReady() noexcept;
int PreStart() noexcept;
void NoOpCallback() noexcept;
// Confirm runs the dialog, process runs the creation pass; other events give kVekUnhandled.
int CreateExecute(int event) noexcept;

int DeleteAllReady() noexcept;
int DeleteBoltReady() noexcept;
int DeleteScrewReady() noexcept;
int DeleteExecute(int event) noexcept;
int CompareAll(int element) noexcept;
int CompareBolt(int element) noexcept;
int CompareScrew(int element) noexcept;
