// The renderer over real work requests: tokens, escaping per kind, sections
// over the main and a related table, tab stops, the built-in RTF template,
// and the failures.

#include "TemplateFixture.h"

#include "platform/sys/Exceptions.h"

using namespace kest::test;

namespace {

// The extension of the file name selects the output kind, and with it the escaping; the template
// text is the same for each case.
struct EscapeCase {
    const char* name;
    const char* file;
    QString expected;
};

} // namespace

TEST_F(TemplateFixture, ValuesAndLabelsAreEscapedForTheOutputKind)
{
    // The title mixes characters special to HTML (the angle brackets, the ampersand, the quotes),
    // characters special to RTF (backslash and braces) and one letter outside ASCII. A kind that
    // escapes too much or too little shows up in the same string.
    add(tblLog, {{fld_ID, 9}, {fld_Title, QStringLiteral("a<b & \"c\" > \\{x} caf\u00e9")}});
    log_.Refresh();
    moveTo(9);
    // A label reaches the document by another token than the value, so it gets special characters
    // of its own to show that it is escaped too.
    log_.FieldByName(fld_Title)->SetDisplayLabel(QStringLiteral("R&D <{T}>"));
    const EscapeCase cases[] = {
        {"plain text unchanged", "t.txt", QStringLiteral("a<b & \"c\" > \\{x} caf\u00e9|R&D <{T}>")},
        {"rtf control characters", "t.rtf", QStringLiteral("a<b & \"c\" > \\\\\\{x\\} caf\\u233?|R&D <\\{T\\}>")},
        {"html entities", "t.htm",
         QStringLiteral("a&lt;b &amp; &quot;c&quot; &gt; \\{x} caf\u00e9|R&amp;D &lt;{T}&gt;")},
        {"html, long extension", "t.html",
         QStringLiteral("a&lt;b &amp; &quot;c&quot; &gt; \\{x} caf\u00e9|R&amp;D &lt;{T}&gt;")},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(QLatin1String(c.file), {QStringLiteral("[title]|[title!label]")}),
                  QStringList{c.expected});
    }
}

TEST_F(TemplateFixture, TokensResolveFieldsLabelsAndLookupsOrStayAsWritten)
{
    moveTo(1);
    // The label differs from the field's name, so the output shows which of the two was used.
    log_.FieldByName(fld_STATUS)->SetDisplayLabel(QStringLiteral("State"));
    // Case and an underscore at either end of a field name make no difference. The second line has
    // names that cannot be resolved and a bracket inside a bracket; the last one asks for a lookup
    // on a field without one and leaves a bracket open.
    const QStringList lines{QStringLiteral("[title]|[Title]|[_title]|[TITLE_]"),
                            QStringLiteral("[unknownfield]|[nolog.title]|[a[b]"),
                            QStringLiteral("[status!label]|[status:description!label]|[status:description]"),
                            QStringLiteral("[title:description]|open [ never closed")};
    // What cannot be resolved stays in the text with its brackets, so a misspelt token is visible
    // in the document and plain text in brackets survives. A lookup's description without a label
    // of its own gives a fixed reminder instead.
    EXPECT_EQ(render(QStringLiteral("t.txt"), lines),
              (QStringList{QStringLiteral("Request 1|Request 1|Request 1|Request 1"),
                           QStringLiteral("[unknownfield]|[nolog.title]|[a[b]"),
                           QStringLiteral("State|LABEL NEEDED HERE|Brand new"),
                           QStringLiteral("[title:description]|open [ never closed")}));

    // A field the lookup map names under its cache's table is left to the map.
    sharedLookupCache()->SetLookupMap({tblStatus + u'.' + fld_STATUS + QStringLiteral("=status")});
    // The same token gave "Brand new" above. The map has to be set after that first render,
    // because from then on both lookup tokens are passed through as written.
    EXPECT_EQ(render(QStringLiteral("t.txt"), {QStringLiteral("[status:description]|[status:description!label]")}),
              QStringList{QStringLiteral("[status:description]|[status:description!label]")});
}

TEST_F(TemplateFixture, RelatedSectionRepeatsPerLinkedRowAndVanishesWhenThereAreNone)
{
    // The notes' section lies inside the main one. The count stands before it, so it is taken
    // while the notes are not yet being walked.
    const QStringList lines{QStringLiteral("[log!start]"), QStringLiteral("Request [id] has [logcmt!recordcount]"),
                            QStringLiteral("[logcmt!start]"), QStringLiteral("Note [logcmt.comment_id] by [logcmt.updated_by]"),
                            QStringLiteral("[logcmt!end]"), QStringLiteral("done [id]"), QStringLiteral("[log!end]")};
    moveTo(1);
    // The empty line after the second note comes from the section's end marker. The section for
    // request 2, which has no notes, leaves no such line behind.
    EXPECT_EQ(render(QStringLiteral("t.txt"), lines),
              (QStringList{QStringLiteral("Request 1 has 2"), QStringLiteral("Note 1 by ann"),
                           QStringLiteral("Note 2 by bob"), QString(), QStringLiteral("done 1")}));
    moveTo(2);
    EXPECT_EQ(render(QStringLiteral("t.txt"), lines),
              (QStringList{QStringLiteral("Request 2 has 0"), QStringLiteral("done 2")}));
    // HTML puts every marker on a line of its own (the text before and after
    // it on lines of their own) and writes the start marker's line, empty,
    // even for no rows: three empty lines more than without the section.
    moveTo(2);
    // The position is set again before this render, as the earlier ones may have moved the table.
    QStringList html = render(QStringLiteral("t.htm"), lines);
    QStringList withoutSection = lines;
    // Takes out the start marker, the note line and the end marker, which are the three lines from
    // index 2 on.
    withoutSection.remove(2, 3);
    const QStringList plain = render(QStringLiteral("t.htm"), withoutSection);
    // A null QString equals an empty one, so this counts the empty lines. Comparing with the
    // shorter template keeps the test independent of the empty lines that the main section's own
    // markers cause.
    EXPECT_EQ(html.count(QString()), plain.count(QString()) + 3);
    html.removeAll(QString());
    EXPECT_EQ(html, (QStringList{QStringLiteral("Request 2 has 0"), QStringLiteral("done 2")}));
}

// A related table counted inside its own section is the linked set being
// walked: the count must not unlink it (the walk would start over on every
// row, or run through every request's notes).
TEST_F(TemplateFixture, RecordCountInsideItsSectionCountsTheLinkedRows)
{
    // The count is asked for twice: on a note's line during the walk, and after the section's end,
    // where the link to the request must still hold.
    const QStringList lines{QStringLiteral("[log!start]"), QStringLiteral("[logcmt!start]"),
                            QStringLiteral("Note [logcmt.comment_id] of [logcmt!recordcount]"),
                            QStringLiteral("[logcmt!end]"), QStringLiteral("[logcmt!recordcount] notes"),
                            QStringLiteral("[log!end]")};
    moveTo(1);
    // Both notes report 2 and each appears once, so counting moved neither the link nor the
    // position. The count after the section is 2 again and not the number of notes in the whole
    // table.
    EXPECT_EQ(render(QStringLiteral("t.txt"), lines),
              (QStringList{QStringLiteral("Note 1 of 2"), QStringLiteral("Note 2 of 2"), QString(),
                           QStringLiteral("2 notes")}));
}

TEST_F(TemplateFixture, FooterSeesTheSectionTableAtItsEndAndTheMainTableAtItsLastRecord)
{
    moveTo(1);
    // By the time the footer is written the walk has passed the last note, so the note's field is
    // empty while the request's is still 1. The heading on the start marker's line does not appear
    // in text output.
    EXPECT_EQ(render(QStringLiteral("t.txt"),
                     {QStringLiteral("[logcmt!start]Head [logcmt.comment_id]"), QStringLiteral("[logcmt!body]"),
                      QStringLiteral("Note [logcmt.comment_id]"), QStringLiteral("[logcmt!footer]"),
                      QStringLiteral("Last note: [logcmt.comment_id]. Request [id]"), QStringLiteral("[logcmt!end]")}),
              (QStringList{QStringLiteral("Note 1"), QStringLiteral("Note 2"), QStringLiteral("Last note: . Request 1"),
                           QString()}));
    // All three requests are walked here. After the section the plain token still gives the last
    // record, 3, but the one qualified with the table's name gives nothing.
    EXPECT_EQ(render(QStringLiteral("t.txt"),
                     {QStringLiteral("[log!start]"), QStringLiteral("[id]"), QStringLiteral("[log!end]"),
                      QStringLiteral("after: [id] [log.id]")},
                     true),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QString(),
                           QStringLiteral("after: 3 ")}));
}

TEST_F(TemplateFixture, PrintAllRepeatsTheMainSectionOrTheWholeTemplate)
{
    struct Case {
        const char* name;
        QStringList lines;
        QStringList expected;
    };
    // With a main section the text around it is written once, and an anchor precedes record 1 as
    // well. Without one the whole template is the repeated part, and the first record has no
    // anchor. The empty lines in the first case come from the markers, which HTML moves to lines
    // of their own.
    const Case cases[] = {
        {"main section, anchor before every record",
         {QStringLiteral("<h1>All</h1>"), QStringLiteral("[log!start]<p>[id]</p>[log!end]"), QStringLiteral("<p>end</p>")},
         {QStringLiteral("<h1>All</h1>"), QString(), QStringLiteral("<a name=\"log.Det.1\"></a>"), QString(),
          QStringLiteral("<p>1</p>"), QStringLiteral("<a name=\"log.Det.2\"></a>"), QStringLiteral("<p>2</p>"),
          QStringLiteral("<a name=\"log.Det.3\"></a>"), QStringLiteral("<p>3</p>"), QString(), QString(),
          QStringLiteral("<p>end</p>")}},
        {"no main section: the top level repeats, anchors from the second record",
         {QStringLiteral("<p>[id]</p>")},
         {QStringLiteral("<p>1</p>"), QStringLiteral("<a name=\"log.Det.2\"></a>"), QStringLiteral("<p>2</p>"),
          QStringLiteral("<a name=\"log.Det.3\"></a>"), QStringLiteral("<p>3</p>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case starts with the table where the first one left it, at its end, and still
        // begins with record 1.
        EXPECT_EQ(render(QStringLiteral("t.htm"), c.lines, true), c.expected);
    }
    // Without PrintAll a main section is written once, for the current record.
    moveTo(2);
    EXPECT_EQ(render(QStringLiteral("t.txt"), {QStringLiteral("[log!start]"), QStringLiteral("[id]"),
                                               QStringLiteral("[log!end]"), QStringLiteral("after")}),
              (QStringList{QStringLiteral("2"), QStringLiteral("after")}));
}

// A main section whose body has no lines repeats nothing: every record is
// taken at once, and the lines after the section are written once. The end
// marker sits just before the walk's last line, where the whole template
// would otherwise start over for the next record.
TEST_F(TemplateFixture, PrintAllOverAnEmptyMainSectionEndsAtOnce)
{
    // The lines are written to the file just as listed, so the last two count as the ones a text
    // template does not output.
    struct Case {
        const char* name;
        QStringList lines;
        QStringList expected;   // text output; RTF adds its closing line
    };
    // In the first case the file has four lines and the walk covers the two markers, so "after
    // [id]" never shows and one empty line is the whole output. The footer case stands on record 3
    // although the render starts from record 2: the records were passed over even with nothing to
    // print for them.
    const Case cases[] = {
        {"nothing between start and end",
         {QStringLiteral("[log!start]"), QStringLiteral("[log!end]"), QStringLiteral("after [id]"),
          QStringLiteral("}")},
         {QString()}},
        {"only a body marker",
         {QStringLiteral("[log!start]"), QStringLiteral("[log!body]"), QStringLiteral("[log!end]"),
          QStringLiteral("after [id]"), QStringLiteral("}")},
         {QString()}},
        {"a footer after an empty body sees the last record",
         {QStringLiteral("[log!start]"), QStringLiteral("[log!body]"), QStringLiteral("[log!footer]"),
          QStringLiteral("last [id]"), QStringLiteral("[log!end]"), QStringLiteral("after [id]"),
          QStringLiteral("}")},
         {QStringLiteral("last 3"), QString()}},
        {"start and end with one line after",
         {QStringLiteral("[log!start]"), QStringLiteral("[log!end]"), QStringLiteral("after [id]")},
         {QString()}},
    };
    for (const Case& c : cases) {
        // RTF runs through the same cases because its closing line is added separately and must
        // appear once, however the walk ends.
        for (const char* file : {"t.txt", "t.rtf"}) {
            SCOPED_TRACE(std::string(c.name) + " in " + file);
            // Starts away from the first record, so a footer that shows 3 proves that the table
            // was moved.
            moveTo(2);
            pd_.TemplateFile = writeTemplate(QLatin1String(file), c.lines);
            pd_.PrintAll = true;
            pd_.Render();
            QStringList expected = c.expected;
            if (QLatin1String(file) == QLatin1String("t.rtf")) {
                // The closing line is copied as it stands, without resolving tokens: in the last
                // case it is "after [id]" with the brackets.
                expected.append(c.lines.last());
            }
            EXPECT_EQ(pd_.Output, expected);
        }
    }
}

TEST_F(TemplateFixture, TabStopsPlaceColumnsAndAreBounded)
{
    moveTo(1);
    // Stops are columns counted from 1. With a stop at 10, "a" takes column 1 and eight blanks
    // follow, so "b" lands on column 10; nine more put "c" on 20. A tab with no stop left stays a
    // tab. Fourteen letters are already past column 10, so that tab uses up its stop and adds
    // nothing. The line that sets the stops is not written.
    EXPECT_EQ(render(QStringLiteral("t.txt"), {QStringLiteral("[$tabs=10,20]"), QStringLiteral("a\tb\tc"),
                                               QStringLiteral("a\tb\tc\td"), QStringLiteral("long text here\tx")}),
              (QStringList{QStringLiteral("a        b         c"), QStringLiteral("a        b         c\td"),
                           QStringLiteral("long text herex")}));
    // Stops stay in force for the next render; out-of-range values are skipped.
    EXPECT_EQ(render(QStringLiteral("t.txt"), {QStringLiteral("a\tb")}), QStringList{QStringLiteral("a        b")});
    // Of these values only 3 is usable, and it replaces the earlier stops: "b" lands on column 3
    // and the second tab finds no stop. A blank after the word works like the equals sign.
    EXPECT_EQ(render(QStringLiteral("t.txt"), {QStringLiteral("[$tabs 0,x,99999,3]"), QStringLiteral("a\tb\tc")}),
              QStringList{QStringLiteral("a b\tc")});
    QStringList many;
    for (int i = 1; i <= 50; ++i) {
        many.append(QString::number(i));
    }
    // Fifty stops are offered for fifty tabs. Tabs beyond the accepted stops stay in the text, so
    // counting those that are left shows how many stops were taken.
    const QStringList out =
        render(QStringLiteral("t.txt"), {QStringLiteral("[$tabs=") + many.join(u',') + u']', QString(50, u'\t')});
    // The next line reads the first element, so the test must stop here if the list is empty.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].count(u'\t'), 50 - TPrintDetail::MaxTabStops);
}

TEST_F(TemplateFixture, SectionWithoutEndMarkerEndsAtTheLastLine)
{
    moveTo(1);
    for (const char* file : {"t.txt", "t.htm", "t.rtf"}) {
        SCOPED_TRACE(file);
        // Nothing closes the notes' section, so the walk over the notes has to end with the
        // template itself.
        const QStringList out =
            render(QLatin1String(file), {QStringLiteral("[logcmt!start]"), QStringLiteral("Note [logcmt.comment_id]")});
        // Counting single lines is enough for the three kinds, whose empty and closing lines
        // differ. A count of 2 would mean the section had been repeated, 0 that a note was lost.
        EXPECT_EQ(out.count(QStringLiteral("Note 1")), 1);
        EXPECT_EQ(out.count(QStringLiteral("Note 2")), 1);
    }
}

TEST_F(TemplateFixture, TheLastLinesOfATemplateAreLeftOut)
{
    moveTo(1);
    struct Case {
        const char* file;
        QStringList expected;
    };
    // Text walks all but the last two lines; HTML first drops the file's last
    // line; RTF adds its last line (the closing brace) at the end.
    const Case cases[] = {
        {"t.txt", {QStringLiteral("a [id]"), QStringLiteral("b")}},
        {"t.htm", {QStringLiteral("a 1")}},
        {"t.rtf", {QStringLiteral("a 1"), QStringLiteral("b"), QStringLiteral("}")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        pd_.TemplateFile = writeTemplate(QLatin1String(c.file), {QStringLiteral("a [id]"), QStringLiteral("b"),
                                                                 QStringLiteral("c"), QStringLiteral("}")});
        pd_.Render();
        QStringList expected = c.expected;
        // The text case is written with the token in its expected line; it becomes the ID of
        // request 1 here, and the lines without the token are not affected.
        expected.replaceInStrings(QStringLiteral("[id]"), QStringLiteral("1"));
        EXPECT_EQ(pd_.Output, expected);
    }
}

TEST_F(TemplateFixture, UnknownKindsAndEmptyTablesRaise)
{
    moveTo(1);
    // The extension is not one the renderer knows, so the render must fail before it produces a
    // line.
    pd_.TemplateFile = writeTemplate(QStringLiteral("t.doc"), {QStringLiteral("[id]"), QString(), QString()});
    try {
        pd_.Render();
        // FAIL ends the test by returning and throws nothing, so the handler below sees only what
        // the renderer raised.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Unknown template format: ") + pd_.TemplateFile);
    }
    EXPECT_TRUE(pd_.Output.isEmpty());

    // No request has the ID 999, so the range leaves the table without records although it is open
    // and filled.
    log_.SetRange({QVariant(999)}, {QVariant(999)});
    pd_.TemplateFile = writeTemplate(QStringLiteral("t.txt"), {QStringLiteral("[id]"), QString(), QString()});
    // A render shows the fields while it runs. Hiding one first lets the test see whether that is
    // undone when the render ends in an exception.
    log_.FieldByName(fld_Title)->SetVisible(false);
    try {
        pd_.Render();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("There are not records to print."));
    }
    // A second render is not refused as still running, and visibility came back.
    EXPECT_FALSE(log_.FieldByName(fld_Title)->Visible());
    // With the range gone the same template and the same renderer must work, which would fail if
    // the exception had left the renderer marked as busy.
    log_.CancelRange();
    moveTo(1);
    pd_.Render();
    EXPECT_EQ(pd_.Output, QStringList{QStringLiteral("1")});
    EXPECT_FALSE(log_.FieldByName(fld_Title)->Visible());
}

TEST_F(TemplateFixture, BuiltInRtfTemplateWritesAThreeLineMemo)
{
    // The memo breaks its lines once with CR LF and once with LF alone; both have to count as line
    // ends.
    addRequest(4, {{fld_DESCRIPTION, QStringLiteral("one\r\ntwo\nthree")}});
    log_.Refresh();
    moveTo(4);
    showOnly({fld_ID, fld_Title, fld_DESCRIPTION});
    // An empty file name selects the built-in template, whose kind and extension are then RTF
    // although there is no file to tell them from.
    pd_.TemplateFile.clear();
    // The braces would open and close a group in RTF if the title were written without escaping.
    pd_.DetailTitle = QStringLiteral("Request {4}");
    pd_.Render();
    ASSERT_FALSE(pd_.Output.isEmpty());
    EXPECT_EQ(pd_.TemplateKind, tkRTF);
    EXPECT_EQ(pd_.TemplateExtension(), QStringLiteral("rtf"));
    const QString out = pd_.Output.join(u'\n');
    EXPECT_TRUE(out.startsWith(pd_.RTFIntro.join(u'\n') + u'\n' + pd_.RTFTitle + QStringLiteral("Request \\{4\\}")));
    EXPECT_TRUE(out.contains(pd_.RTFFirstData + QStringLiteral("4\n")));
    // The first line break starts a new paragraph with its own left indent, and the later one is a
    // plain line break inside that paragraph, so the second and third lines share the indent.
    EXPECT_TRUE(out.contains(QStringLiteral("one\r\n\\par \\pard\\li2100\\plain\\f2\\fs18\\cf0 two\r\n\\line three\r\n") +
                             pd_.RTFDefaultLine));
    EXPECT_TRUE(out.contains(QStringLiteral("\\par ") + QString(44, u'-')));
    EXPECT_EQ(pd_.Output.last(), QStringLiteral("}"));
    // Every field is shown during the render, but hidden ones stay out of the built-in template.
    EXPECT_FALSE(out.contains(QStringLiteral("[")));
    // The status was hidden by showOnly, so this also shows that the visibility from before a
    // successful render is put back.
    EXPECT_FALSE(log_.FieldByName(fld_STATUS)->Visible());
}

TEST_F(TemplateFixture, TemplateFilesAreListedByExactExtensionFilesOnly)
{
    // Case does not matter, so b.TXT is listed, but the match is exact: "tx" and "ht" are only
    // beginnings of known extensions, and a name without one is left out.
    for (const char* name : {"a.rtf", "b.TXT", "c.htm", "d.html", "e.tx", "f.doc", "g", "h.ht"}) {
        writeTemplate(QLatin1String(name), {});
    }
    // A folder with a fitting name must not be offered as a template.
    QDir(templateDir()).mkdir(QStringLiteral("old.htm"));
    pd_.SetTemplateDir(templateDir());
    // The slash is added when the folder is set, so a file name can be appended to it directly.
    EXPECT_EQ(pd_.TemplateDir(), templateDir() + u'/');
    EXPECT_EQ(pd_.TemplateFiles, (QStringList{QStringLiteral("a.rtf"), QStringLiteral("b.TXT"),
                                              QStringLiteral("c.htm"), QStringLiteral("d.html")}));
}

// A document only shown has its long one-line values cut (laying out a line
// of a megabyte keeps the window busy for seconds); a memo keeps every line,
// and a rendering for saving or copying writes every value whole.
TEST_F(TemplateFixture, AShownDocumentCutsLongOneLineValuesAndAWholeOneKeepsThem)
{
    // Fifty letters and END make 53 characters. That is the exact limit of the second case, and
    // END would be missing if the title had been cut anywhere.
    const QString longTitle = QString(50, u'x') + QStringLiteral("END");
    // The memo is longer than the first limit too, so its staying whole depends on the kind of
    // field and not on its length.
    const QString longMemo(50, u'y');
    add(tblLog, {{fld_ID, 9}, {fld_Title, longTitle}, {fld_DESCRIPTION, longMemo}});
    log_.Refresh();
    moveTo(9);
    const struct {
        const char* name;
        int limit;
        QStringList expected;
        bool cut;
    } cases[] = {
        {"shown: the title cut after the limit, the memo whole",
         20,
         {QString(20, u'x') + QStringLiteral("...|") + longMemo},
         true},
        {"a title at the limit stays whole", 53, {longTitle + u'|' + longMemo}, false},
        {"whole", 0, {longTitle + u'|' + longMemo}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pd_.ShownValueLimit = c.limit;
        EXPECT_EQ(render(QStringLiteral("t.txt"), {QStringLiteral("[title]|[description]")}), c.expected);
        // The first case cuts a value and the next does not, so the answer has to be reset by each
        // render and not stay true.
        EXPECT_EQ(pd_.ValuesCut(), c.cut);
    }
    pd_.ShownValueLimit = 0;
}
