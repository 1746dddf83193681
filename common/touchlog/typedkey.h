#pragma once

#include <QString>

namespace vnq {

// The id of a touched item as a log line may carry it without telling what was typed: a keypad
// key ("Sel3x4_5", "Sel4_2") with its last character, the one it types, written as "*"; a
// keyboard key ("Full_a", "Full_SLAS") with everything after "Full_" written as "*". What
// stands in front of the key is kept: the silent mark "_BG_" ("_BG_Sel4_*") and, in the form the
// screen protocol carries, the screen's generation digit before it ("3Sel3x4_*"). Any other id
// is returned as it is.
QString typedKeyMasked(const QString& id);

}  // namespace vnq
