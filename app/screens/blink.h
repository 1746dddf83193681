#pragma once

// The period of the operation screens' blinking "working" line.
constexpr int blinkMs = 1000;
