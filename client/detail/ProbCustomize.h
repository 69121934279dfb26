#pragma once
// The detail window's "Customize Work Request..." command.

class TProbForm;

// Saves a request being edited, then opens the form layout dialog; the new
// layout comes back to the windows through anRules. Only a beep without
// the edit-rules right.
void CustomizeClick(TProbForm& Form);
