/*
 * Three queries share isDown, which tests one modifier bit of the live state; several can be true
 * at once.
 */
#include "uikit/modifier_keys.h"

#include <QGuiApplication>

namespace qd {
namespace {

bool isDown(Qt::KeyboardModifier modifier) {
  return (QGuiApplication::queryKeyboardModifiers() & modifier) != 0;
}

}  // namespace

bool optionKeyIsDown() { return isDown(Qt::AltModifier); }
bool shiftKeyIsDown() { return isDown(Qt::ShiftModifier); }
bool commandKeyIsDown() { return isDown(Qt::ControlModifier); }

}  // namespace qd
