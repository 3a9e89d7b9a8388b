#pragma once

class QAbstractButton;

// A button that stands for one choice of several, only one of them selected (a card, a row, one
// of a row's options), is read by assistive tools as a radio button: that role, its accessible
// name (else its text) and whether it is the selected one. A screen reader's press or toggle
// clicks it, as the pointer does, so the choice is stored through the same path. The owner keeps
// the button's checked state in step with the stored choice (setChecked); a click alone never
// leaves two choices checked.
namespace AccessibleRadioButton {

// Makes `button` checkable and read as a radio button; call before it is first shown.
void expose(QAbstractButton* button);

} // namespace AccessibleRadioButton
