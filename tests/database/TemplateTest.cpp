#include <fstream>
#include <string>

#include "TestSupport.h"
#include "database/Schema.h"
#include "database/SiteRulesFile.h"

namespace Korvane::test {
namespace {

#ifdef TOMEL_FIXTURE_TEMPLATE_DB
TEST(TemplateTest, GeneratedTemplateHasTheSchemaOfEnsureTables) {
    const std::wstring templ = Wide(TOMEL_FIXTURE_TEMPLATE_DB);
    ASSERT_TRUE(fs::exists(tomel_test::NativePath(templ)));
    TempFolder folder;
    const std::wstring made = folder.File("made.dll");
    {
        MCBookDataBase db;
        db.Open(made);
        db.EnsureTables();
    }
    const std::string schemaQuery =
        "select type, name, tbl_name, sql from sqlite_master where tbl_name <> 'Site' order by "
        "type, name";
    const std::string fromTemplate = PyQuery(templ, schemaQuery);
    EXPECT_FALSE(fromTemplate.empty());
    EXPECT_EQ(fromTemplate, PyQuery(made, schemaQuery));

    std::string siteText = Narrow(schema::CreateSiteTableText(L"Site"));
    siteText.pop_back();  // stored without its ';', as "CREATE TABLE ..."
    EXPECT_EQ(PyQuery(templ, "select sql from sqlite_master where name='Site'"),
              "CREATE TABLE" + siteText.substr(12) + "\n");
    EXPECT_EQ(PyQuery(templ, "select ParamValue from HTMLParam where ParamName='Version'"),
              std::to_string(TOMEL_TEMPLATE_DB_VERSION) + "\n");
    EXPECT_EQ(ShellQuery(templ, "pragma integrity_check;"), "ok\n");

    // Its rules are those of the checked-in fixture rules file.
    std::vector<MCSiteRule> fromFile;
    std::string error;
    ASSERT_TRUE(ReadSiteRulesFile(Wide(TOMEL_SOURCE_DIR "/resources/sites/fixture-rules.json"),
                                  fromFile, error))
        << error;
    MCBookDataBase reader;
    ASSERT_TRUE(reader.OpenReadOnly(templ));
    std::vector<MCSiteRule> loaded;
    reader.LoadSiteRules(loaded);
    ASSERT_EQ(loaded.size(), fromFile.size());
    ASSERT_FALSE(loaded.empty());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        for (const auto& column : schema::SiteColumns()) {
            EXPECT_EQ(*loaded[i].Field(column), *fromFile[i].Field(column)) << Narrow(column);
        }
    }
}
#endif

TEST(TemplateTest, RulesFileIsCheckedWhenRead) {
    TempFolder folder;
    const std::wstring path = folder.File("rules.json");
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {R"({"comment":"x","sites":[{"SiteID":"a","SiteName":"甲","ArticleName":"<b>(.*?)</b>\r\n<i>(.*?)</i>"}]})",
         true},
        {R"({"sites":[]})", true},
        {R"({"sites":[{"SiteID":"a","SiteName":"甲","Unknown":"x"}]})", false},
        {R"({"sites":[{"SiteID":"a","SiteName":"甲","CodePage":936}]})", false},
        {R"({"sites":[{"SiteName":"甲"}]})", false},
        {R"({"sites":[{"SiteID":"a","SiteName":"甲"},{"SiteID":"a","SiteName":"乙"}]})", false},
        {R"({"sites":{}})", false},
        {R"({"sites":[)", false},
        // Nesting past the reader's bound is refused, not thrown.
        {R"({"sites":[],"x":)" + std::string(1001, '[') + std::string(1001, ']') + "}", false},
    };
    for (const auto& c : cases) {
        std::ofstream(tomel_test::NativePath(path), std::ios::binary | std::ios::trunc) << c.text;
        std::vector<MCSiteRule> rules;
        std::string error;
        EXPECT_EQ(ReadSiteRulesFile(path, rules, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(error.empty()) << error;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    std::ofstream(tomel_test::NativePath(path), std::ios::binary | std::ios::trunc)
        << cases[0].text;
    std::vector<MCSiteRule> rules;
    std::string error;
    ASSERT_TRUE(ReadSiteRulesFile(path, rules, error));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].SiteName, L"甲");
    EXPECT_EQ(rules[0].ArticleName, L"<b>(.*?)</b>\r\n<i>(.*?)</i>");
    EXPECT_FALSE(ReadSiteRulesFile(folder.File("none.json"), rules, error));
}

TEST(TemplateTest, GeneratorReplacesAnOldFileWhole) {
    TempFolder folder;
    const std::wstring out = folder.File("idata.dll");
    std::ofstream(tomel_test::NativePath(out)) << "not a database";
    MCSiteRule rule;
    rule.SiteID = L"a";
    rule.SiteName = L"甲";
    ASSERT_TRUE(CreateTemplateDatabase(out, {rule}, 61));
    EXPECT_EQ(PyQuery(out, "select SiteID, SiteName from Site"), "a|甲\n");
    EXPECT_EQ(PyQuery(out, "select ParamValue from HTMLParam"), "61\n");
    EXPECT_FALSE(fs::exists(tomel_test::NativePath(out + L".part")));
    // Two rules with one id cannot both be stored: nothing is written.
    EXPECT_FALSE(CreateTemplateDatabase(out, {rule, rule}, 62));
    EXPECT_EQ(PyQuery(out, "select ParamValue from HTMLParam"), "61\n");
}

}  // namespace
}  // namespace Korvane::test
