/*
 * Tags the event as a focus change and stores both widget pointers.
 */
#include "base/EventFocus.h"

namespace ge {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

}  // namespace ge
