#include "platform/xml_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::string_view kDefinitions = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<VariableDefinitions>
  <Variable TaggedName="Phase_Values" DisplayName="Phase values" Type="Vector"/>
  <Variable TaggedName="WetBasisOption" DisplayName="Water basis" Type="Enum">
    <EnumValue>Wet</EnumValue>
    <EnumValue>Dry</EnumValue>
    <Note>not a choice</Note>
    <EnumValue>Caf&#233; &amp; &#x20AC;</EnumValue>
  </Variable>
  <Variable TaggedName="MinDataTreshold" DisplayName="Minimum data (%)" Type="Numeric"/>
</VariableDefinitions>
)xml";

std::string variablePath(const std::string& taggedName) {
  return "VariableDefinitions/Variable[@TaggedName=\"" + taggedName + "\"]";
}

class XmlDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = platform::XmlDocument::create();
    ASSERT_NE(m_document, nullptr);
    ASSERT_TRUE(m_document->loadXml(kDefinitions));
  }

  std::string attribute(const platform::XmlNode& node, const std::string& name) {
    auto found = node.selectSingleNode("@" + name);
    return found ? found->text() : "<missing>";
  }

  std::unique_ptr<platform::XmlDocument> m_document;
};

TEST_F(XmlDocumentTest, SelectsVariableByTaggedName) {
  auto variable = m_document->selectSingleNode(variablePath("WetBasisOption"));
  ASSERT_TRUE(variable);
  EXPECT_EQ(attribute(*variable, "TaggedName"), "WetBasisOption");
  EXPECT_EQ(attribute(*variable, "DisplayName"), "Water basis");
  EXPECT_EQ(attribute(*variable, "Type"), "Enum");

  auto numeric = m_document->selectSingleNode(variablePath("MinDataTreshold"));
  ASSERT_TRUE(numeric);
  EXPECT_EQ(attribute(*numeric, "DisplayName"), "Minimum data (%)");
  EXPECT_EQ(attribute(*numeric, "Type"), "Numeric");
}

TEST_F(XmlDocumentTest, ListsEnumValuesInDocumentOrder) {
  auto variable = m_document->selectSingleNode(variablePath("WetBasisOption"));
  ASSERT_TRUE(variable);
  std::vector<platform::XmlNode> values = variable->selectNodes("EnumValue");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].text(), "Wet");
  EXPECT_EQ(values[1].text(), "Dry");
  EXPECT_EQ(values[2].text(), "Caf\xC3\xA9 & \xE2\x82\xAC");

  auto phase = m_document->selectSingleNode(variablePath("Phase_Values"));
  ASSERT_TRUE(phase);
  EXPECT_TRUE(phase->selectNodes("EnumValue").empty());
}

TEST_F(XmlDocumentTest, AbsentNodesAreNullopt) {
  auto variable = m_document->selectSingleNode(variablePath("WetBasisOption"));
  ASSERT_TRUE(variable);
  EXPECT_FALSE(variable->selectSingleNode("@Unit"));
  EXPECT_FALSE(variable->selectSingleNode("Variable"));  // paths are relative to the node
  EXPECT_FALSE(m_document->selectSingleNode(variablePath("NoSuchOption")));
  EXPECT_FALSE(m_document->selectSingleNode(variablePath("wetbasisoption")));
  EXPECT_FALSE(m_document->selectSingleNode("Variable"));  // not a child of the root
  EXPECT_FALSE(m_document->selectSingleNode("VariableDefinitions/Variable["));  // bad path
}

TEST_F(XmlDocumentTest, NodesOutliveTheirOriginalHandles) {
  std::optional<platform::XmlNode> copy;
  {
    auto variable = m_document->selectSingleNode(variablePath("WetBasisOption"));
    ASSERT_TRUE(variable);
    auto values = variable->selectNodes("EnumValue");
    ASSERT_FALSE(values.empty());
    copy = values.back();
    platform::XmlNode assigned = values.front();
    assigned = values.back();
    EXPECT_EQ(assigned.text(), copy->text());
  }
  EXPECT_EQ(copy->text(), "Caf\xC3\xA9 & \xE2\x82\xAC");
}

TEST_F(XmlDocumentTest, ReloadReplacesContent) {
  ASSERT_TRUE(m_document->loadXml(
      R"(<VariableDefinitions><Variable TaggedName="Other" Type="Numeric"/></VariableDefinitions>)"));
  EXPECT_FALSE(m_document->selectSingleNode(variablePath("WetBasisOption")));
  EXPECT_TRUE(m_document->selectSingleNode(variablePath("Other")));
}

TEST_F(XmlDocumentTest, MalformedTextIsRefusedAndClearsTheDocument) {
  const char* texts[] = {
      "",
      "not xml",
      "<VariableDefinitions>",
      "<VariableDefinitions></Variable>",
      "<a/><b/>",
      "<a b=\"1\" b=\"2\"/>",
      "<a>&undefined;</a>",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(m_document->loadXml(kDefinitions));
    EXPECT_FALSE(m_document->loadXml(text));
    EXPECT_FALSE(m_document->selectSingleNode("VariableDefinitions"));
  }
}

TEST(XmlDocumentSafetyTest, ExternalEntitiesAreNotRead) {
  std::filesystem::path secret = std::filesystem::temp_directory_path() /
                                 ("ortavane-secret-" + std::to_string(getpid()) + ".txt");
  {
    std::ofstream out(secret);
    out << "TOPSECRET";
  }
  std::string text =
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]><a>[&e;]</a>";
  auto document = platform::XmlDocument::create();
  ASSERT_NE(document, nullptr);
  // Refusing the document outright is as good as leaving the entity unexpanded.
  if (document->loadXml(text)) {
    auto root = document->selectSingleNode("a");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text().find("TOPSECRET"), std::string::npos);
  }
  std::filesystem::remove(secret);
}

}  // namespace
