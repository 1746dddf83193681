#pragma once

#include <QString>
#include <QStringList>

namespace vnq::test {

// What is wrong with how a screen update writes onto the pictures it places, judged
// against the picture manifest of the sources (assets/parts/manifest.json): the frames a
// picture draws (its faces, keys and boxes, at the place the update puts the picture) must
// hold the labels written into them with a margin all round, and a frame that holds the
// label of an item must keep clear of the side buttons (touch areas with neither label nor
// picture, whose look the background carries) and of every other labelled item's touch
// area. An item with a touch area or a picture must have its label in a frame; a picture
// the manifest does not list is a fault too. The pictures themselves must keep every frame
// narrower than the screen inside it with a margin, write their own texts inside a frame
// with a margin or clear of every frame by that margin, and leave no title band across the
// top of the screen empty (a label or a picture text in it is its title). A button that a
// background draws for the touch areas other items place over it (a face or a key of a
// full-screen picture placed without a touch area of its own) must answer a touch on any
// of its points with its own item: its face lies inside the touch area the display server
// finds at its centre, no more than the label margin beyond it on a side where the item
// writes its text from the area's edge, and clear of every other touch area of the screen;
// only a greyed button may have no touch area. What an opaque full-screen picture covers
// (its pictures, labels and touch areas) does not count. Empty when all is well.
QStringList pictureLayoutFaults(const QString& update);

// The title an update shows in the band across the top of the screen: the labels and the
// picture texts written inside the topmost such band; empty when there is none.
QString titleShown(const QString& update);

}  // namespace vnq::test
