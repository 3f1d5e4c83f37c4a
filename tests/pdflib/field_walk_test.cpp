// The walk over a form's field tree at its limits: it lists what it reached, and says when it
// left a dictionary of the tree unvisited because of a limit, and only then (a repeated object,
// a loop or a list that ends exactly at the limit hides nothing).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "platform/pdflib/dpl.h"
#include "platform/pdflib/form_fields.h"

namespace {

// A document whose form lists `fields` (the inside of its /Fields array), with `objects` by
// number and one page for each entry of `pages`, which holds the inside of its /Annots array.
// It has no cross-reference table: qpdf finds the objects by scanning.
class Form {
 public:
  Form(const std::string& fields, const std::map<int, std::string>& objects,
       const std::vector<std::string>& pages = {}) {
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(1000 + i) + " 0 R ";
    text_ = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
            "] >> >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " +
            std::to_string(pages.size()) + " >>\nendobj\n";
    for (const auto& [number, body] : objects) {
      text_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
      text_ += std::to_string(1000 + i) + " 0 obj\n<< /Type /Page /Parent 2 0 R /Annots [" +
               pages[i] + "] >>\nendobj\n";
    }
    text_ += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    qpdf_.setSuppressWarnings(true);
    qpdf_.processMemoryFile("form", text_.data(), text_.size());
  }

  pdflib::FormFieldWalk Walk(const pdflib::FormFieldLimits& limits = {}) {
    return pdflib::CollectFormFields(qpdf_, qpdf_.getAllPages(), limits);
  }

  // The same walk asked for one field more at a time, each handed over as soon as it is listed.
  pdflib::FormFieldWalk WalkStepwise(const pdflib::FormFieldLimits& limits = {}) {
    const std::vector<QPDFObjectHandle> pages = qpdf_.getAllPages();
    pdflib::FormFieldWalker walker(qpdf_, pages, limits);
    pdflib::FormFieldWalk walk;
    for (std::size_t count = 1;; ++count) {
      const bool reached = walker.Reach(count);
      for (pdflib::FormField& field : walker.TakeFields()) walk.fields.push_back(field);
      EXPECT_EQ(walker.listed(), walk.fields.size());
      if (!reached) break;
      EXPECT_EQ(walk.fields.size(), count);
    }
    EXPECT_TRUE(walker.finished());
    walk.incomplete = walker.incomplete();
    return walk;
  }

 private:
  std::string text_;  // qpdf reads it in place
  QPDF qpdf_;
};

pdflib::FormFieldLimits Limits(std::size_t depth, std::size_t fields, std::size_t nodes) {
  pdflib::FormFieldLimits limits;
  limits.maxDepth = depth;
  limits.maxFields = fields;
  limits.maxNodes = nodes;
  return limits;
}

std::vector<std::string> Titles(const pdflib::FormFieldWalk& walk) {
  std::vector<std::string> titles;
  for (const auto& field : walk.fields) titles.push_back(pdflib::FullFieldName(field));
  return titles;
}

const std::map<int, std::string> kThree = {
    {10, "<< /T (a) >>"}, {11, "<< /T (b) >>"}, {12, "<< /T (c) >>"}};
// A group of three fields: walking it takes seven nodes (the group, its three kids as entries
// of /Kids, and each kid visited).
const std::map<int, std::string> kGroup = {{10, "<< /T (g) /Kids [11 0 R 12 0 R 13 0 R] >>"},
                                           {11, "<< /T (a) >>"},
                                           {12, "<< /T (b) >>"},
                                           {13, "<< /T (c) >>"}};
// A chain four deep (d.e.f.leaf) and a field beside it.
const std::map<int, std::string> kChain = {{10, "<< /T (d) /Kids [11 0 R] >>"},
                                           {11, "<< /T (e) /Kids [12 0 R] >>"},
                                           {12, "<< /T (f) /Kids [13 0 R] >>"},
                                           {13, "<< /T (leaf) >>"},
                                           {14, "<< /T (beside) >>"}};
const std::map<int, std::string> kLoop = {{10, "<< /T (loop) /Kids [10 0 R 11 0 R] >>"},
                                          {11, "<< /T (child) /Kids [10 0 R] >>"}};

TEST(FieldWalk, StopsAtEachLimitAndSaysSoOnlyWhenItLeftAFieldOut) {
  struct Case {
    const char* what;
    std::string fields;
    std::map<int, std::string> objects;
    pdflib::FormFieldLimits limits;
    std::vector<std::string> titles;
    bool incomplete;
  };
  const Case cases[] = {
      {"fields: one past the limit",
       "10 0 R 11 0 R 12 0 R",
       kThree,
       Limits(32, 2, 100),
       {"a", "b"},
       true},
      {"fields: exactly the limit",
       "10 0 R 11 0 R 12 0 R",
       kThree,
       Limits(32, 3, 100),
       {"a", "b", "c"},
       false},
      {"fields: only repeats and no dictionaries past the limit",
       "10 0 R 11 0 R 10 0 R 11 0 R 5 (x) null",
       kThree,
       Limits(32, 2, 100),
       {"a", "b"},
       false},
      {"fields: a direct dictionary past the limit",
       "10 0 R << >>",
       kThree,
       Limits(32, 1, 100),
       {"a"},
       true},
      {"nodes: exactly the limit",
       "10 0 R",
       kGroup,
       Limits(32, 100, 7),
       {"g.a", "g.b", "g.c"},
       false},
      {"nodes: one short, the last kid not visited",
       "10 0 R",
       kGroup,
       Limits(32, 100, 6),
       {"g.a", "g.b"},
       true},
      {"nodes: kids of the group not looked at", "10 0 R", kGroup, Limits(32, 100, 2), {}, true},
      {"depth: exactly the limit",
       "10 0 R 14 0 R",
       kChain,
       Limits(4, 100, 100),
       {"d.e.f.leaf", "beside"},
       false},
      {"depth: one too deep, the field beside still listed",
       "10 0 R 14 0 R",
       kChain,
       Limits(3, 100, 100),
       {"beside"},
       true},
      {"a loop and a repeated field", "10 0 R 10 0 R", kLoop, Limits(32, 100, 100), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form form(c.fields, c.objects);
    const pdflib::FormFieldWalk walk = form.Walk(c.limits);
    EXPECT_EQ(Titles(walk), c.titles);
    EXPECT_EQ(walk.incomplete, c.incomplete);
    // Walked a field at a time, it lists the same and stops the same.
    const pdflib::FormFieldWalk stepped = form.WalkStepwise(c.limits);
    EXPECT_EQ(Titles(stepped), c.titles);
    EXPECT_EQ(stepped.incomplete, c.incomplete);
  }
}

// Widgets on pages whose fields the form does not list.
const std::map<int, std::string> kOnPages = {
    {10, "<< /T (listed) /FT /Sig /Kids [11 0 R] >>"},
    {11, "<< /Subtype /Widget /Parent 10 0 R >>"},
    {12, "<< /Subtype /Widget /Parent 10 0 R >>"},  // claims a field of the form
    {20, "<< /Subtype /Widget /Parent 21 0 R >>"},
    {21, "<< /T (sig) /Parent 22 0 R >>"},
    {22, "<< /T (top) /FT /Sig >>"},
    {23, "<< /Subtype /Widget /Parent 21 0 R >>"},  // a second widget of the same field
    {30, "<< /Subtype /Widget /FT /Tx /T (text) >>"},
    {31, "<< /Subtype /Link >>"},
    {32, "<< /Subtype /Widget /FT /Sig /T (own) >>"},
    {40, "<< /Subtype /Widget /Parent 41 0 R >>"},  // a /Parent chain three up
    {41, "<< /Parent 42 0 R >>"},
    {42, "<< /Parent 43 0 R >>"},
    {43, "<< /T (deep) /FT /Sig >>"},
    {50, "<< /Subtype /Widget /Parent 51 0 R >>"},  // a /Parent chain that loops
    {51, "<< /T (loop) /FT /Sig /Parent 50 0 R >>"},
};

TEST(FieldWalk, SignatureFieldsThatOnlyThePagesHold) {
  struct Case {
    const char* what;
    std::string fields;
    std::vector<std::string> pages;
    pdflib::FormFieldLimits limits;
    std::vector<std::string> titles;
    bool incomplete;
  };
  const pdflib::FormFieldLimits none = Limits(32, 100, 100);
  const Case cases[] = {
      {"after the form's own, in page order",
       "10 0 R",
       {"11 0 R 32 0 R", "20 0 R"},
       none,
       {"listed", "own", "top.sig"},
       false},
      {"once, whatever repeats it, and only signature fields",
       "",
       {"20 0 R 20 0 R 30 0 R 31 0 R 23 0 R", "23 0 R 20 0 R 30 0 R"},
       none,
       {"top.sig"},
       false},
      {"a widget of the form, or claiming a field of it, and one written inside the array",
       "10 0 R",
       {"12 0 R 11 0 R << /Subtype /Widget /FT /Sig /T (inside) >>"},
       none,
       {"listed"},
       false},
      {"a /Parent loop ends the chain", "", {"50 0 R"}, none, {"loop"}, false},
      {"depth: the chain exactly the limit", "", {"40 0 R"}, Limits(4, 100, 100), {"deep"}, false},
      {"depth: the chain one too long", "", {"40 0 R 32 0 R"}, Limits(3, 100, 100), {"own"}, true},
      {"nodes: exactly the limit, each entry and /Parent step one",
       "",
       {"31 0 R 31 0 R 20 0 R"},
       Limits(32, 100, 5),
       {"top.sig"},
       false},
      {"nodes: one short", "", {"31 0 R 31 0 R 20 0 R"}, Limits(32, 100, 4), {}, true},
      {"nodes: the form took them all", "10 0 R", {"32 0 R"}, Limits(32, 100, 2), {"listed"}, true},
      {"fields: the form took them all",
       "10 0 R",
       {"11 0 R 30 0 R 32 0 R"},
       Limits(32, 1, 100),
       {"listed"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form form(c.fields, kOnPages, c.pages);
    const pdflib::FormFieldWalk walk = form.Walk(c.limits);
    EXPECT_EQ(Titles(walk), c.titles);
    EXPECT_EQ(walk.incomplete, c.incomplete);
    const pdflib::FormFieldWalk stepped = form.WalkStepwise(c.limits);
    EXPECT_EQ(Titles(stepped), c.titles);
    EXPECT_EQ(stepped.incomplete, c.incomplete);
  }
}

// The lineage is the /Parent chain from its top down to the field; the widgets those the pages
// hold, in the order met.
TEST(FieldWalk, AFieldFromThePagesHasItsChainAndItsWidgets) {
  Form form("", kOnPages, {"23 0 R", "20 0 R 23 0 R"});
  const pdflib::FormFieldWalk walk = form.Walk();
  ASSERT_EQ(walk.fields.size(), 1u);
  std::vector<int> lineage, widgets;
  for (auto node : walk.fields[0].lineage) lineage.push_back(node.getObjectID());
  for (auto widget : walk.fields[0].widgets) widgets.push_back(widget.getObjectID());
  EXPECT_EQ(lineage, (std::vector<int>{22, 21}));
  EXPECT_EQ(widgets, (std::vector<int>{23, 20}));
  EXPECT_EQ(pdflib::FieldTypeCode(walk.fields[0]), DPL_FIELD_SIGNATURE);
}

}  // namespace
