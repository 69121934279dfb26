#pragma once
// What a window or the data module lets go of as it is destroyed: its
// tables and cursors, result tables, the user's sign-off. No exception may
// leave a destructor, and a server that can no longer be reached (stopped,
// or the connection dropped) must not end the program or keep the next
// step from running: each step runs on its own, the first failure of the
// run is reported, later ones are dropped.
//
//     TSomeForm::~TSomeForm()
//     {
//         ReleaseOnClose({[&] { Table.Close(); }, [&] { Crosstab.DeleteResultTable(); }});
//     }

#include <functional>
#include <initializer_list>

// Runs each step in turn; what one throws is reported once per run and
// goes no further.
void ReleaseOnClose(std::initializer_list<std::function<void()>> Steps) noexcept;
