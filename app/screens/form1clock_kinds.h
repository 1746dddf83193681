#pragma once

#include <QString>

// What the clock screen's panels and its card touch share.
namespace clockscreen {

// The stamp kinds' codes, as the panels carry them and the stamps store them; Menu's panel
// opens the menu.
enum KubunCode {
    Shukkin = 1,
    Sainyu = 4,
    Taikin = 102,
    Gaishutsu = 103,
    Higawaritai = 114,
    Kaijou = 821,
    Menu = 10000,
};

inline const QString errorSound = QStringLiteral("/VnQo/app/Sound/%1/ERROR.wav");
// How long a refusal's message stays on the clock.
constexpr int messageWaitMs = 1500;

}  // namespace clockscreen
