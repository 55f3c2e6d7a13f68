#pragma once
// A message for the user: an alert with the title, the message and one
// button, shown in the game's window (see AlertQueue). The call returns at
// once. Each alert is also written to the log as one line; without a GL view
// (a headless run) that line is all there is. Main thread only.
namespace ge {

// Either text may be null. The button reads "OK".
void MessageBox(const char* msg, const char* title);
// The same with the button's own text.
void MessageBox(const char* msg, const char* title, const char* button);

}  // namespace ge
