#pragma once
// A demo data set for demonstrations and benchmarks: people, projects and
// work requests spread over owners, states, priorities, projects and dates,
// with notes, relationships and change rows, and the field rules that link
// the status, project and request type to their tables.

class TDatabase;

namespace kest::tools {

struct DemoSummary {
    int People = 0;
    int Projects = 0;
    int Requests = 0;
    int Notes = 0;
    int Relations = 0;   // rows of LogRel, two per relationship
    int Changes = 0;
};

// Adds the demo data to a database whose tables are empty and hold the
// lookup values of a new site (writeLookupValues). Runs in the caller's
// transaction when there is one, else in its own. The same seed gives the
// same data; dates end today.
DemoSummary addDemoData(TDatabase& database, int requests, unsigned seed);

} // namespace kest::tools
