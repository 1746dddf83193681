#pragma once

#include <QtGlobal>

namespace vistrel {

// On the simulated board, how many screen updates the display server's client has sent that it
// has shown: "<board root>/var/tmp/vistrel-shown.txt" holds the number and a line end, 0 as the
// server starts, and counts an update taken from the socket once it is done (drawn, shown, its
// ready reply sent). ./vq card holds it to the number of updates the terminal had sent when it
// took a card (app/core/cardanswerrecord.h): once more are shown, the card's answer is on the
// screen. The file is replaced whole each time; a write that fails is logged once with its
// reason. On the board itself nothing is written, nor on a simulated board without the folder
// var/tmp, which every run lays out.
void publishShownUpdates(quint64 shown);

}  // namespace vistrel
