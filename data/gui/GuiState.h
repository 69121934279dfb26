#pragma once
// The widget routines' program-wide state: the client's field rules and the
// trace window. The program has one (guiState()); the program state's reset
// frees the rules (they read the databases, which go after them) and
// forgets the trace window.

class TRuleControl;
class TRules;
class TTraceForm;

struct TGuiState {
    // The client's rule object (owned by its Owner, the application object)
    // and the rules of the work-request table; null while there are none.
    TRuleControl* RuleControl = nullptr;
    TRules* LogRules = nullptr;
    // The one trace window; none when tracing is off.
    TTraceForm* TraceForm = nullptr;
};

// The widget routines' one state.
TGuiState& guiState();
