// SPDX-License-Identifier: MIT
#include "zuxlator/Session.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "XlatorTestSupport.h"
#include "zuerr/Status.h"

namespace {

using zuxlator::Session;

// Local translators the tests register beside the library's two.
struct TestLocals {
  // Appends to the log that the fixture plugin writes, so one file shows the order of destruction
  // across both kinds of translator. ZU_RT_ROOT must be set when this runs, which means a session
  // has to be destroyed while the test's root still exists.
  static void logDestroy(zuxlator::Xlator* xlator) {
    std::ofstream(std::string(std::getenv("ZU_RT_ROOT")) + "/plugin.log", std::ios::app) << "destroy test_local\n";
    delete xlator;
  }
  static zuxlator::Xlator* createLocal(const char*, const char* /*info*/, zuerr::Status*) {
    // Allocated with new to match the delete in logDestroy. Both description functions are null,
    // which LocalTranslatorWithoutStaticDescription uses.
    return new zuxlator::Xlator{zuxlator::kXlatorHeadSize, &logDestroy, nullptr, nullptr};
  }
  // Returns null without setting an error, so the session has to supply one.
  static zuxlator::Xlator* createNothing(const char*, const char*, zuerr::Status*) { return nullptr; }

  // SetUp calls this for every test, but the registration list belongs to the process. The static
  // initializer appends the two entries once, and static storage keeps them alive for later
  // sessions.
  static void registerOnce() {
    static zuxlator::LocalXlatorRegistration local{"test_local", "{}", &createLocal};
    static zuxlator::LocalXlatorRegistration nothing{"test_null", "{}", &createNothing};
    static const bool done = [] {
      zuxlator::appendLocalXlatorRegistration(local);
      zuxlator::appendLocalXlatorRegistration(nothing);
      return true;
    }();
    (void)done;
  }
};

class TranslatorSession : public testing::Test {
 protected:
  void SetUp() override {
    TestLocals::registerOnce();
    session = Session::create(&status);
    // A fatal failure here skips the test body but not TearDown, which then passes a null session
    // to destroy(); that is allowed.
    ASSERT_NE(session, nullptr);
  }
  // A test that destroys the session itself must set the pointer to null, or it would be destroyed
  // twice.
  void TearDown() override { Session::destroy(session); }
  std::string failure() const { return zutest::withoutLocation(status.contextText()); }

  zutest::TempRoot root;
  zuerr::Status status;
  Session* session = nullptr;
};

TEST_F(TranslatorSession, RegistrationOrder) {
  // The test translators are already appended at this point, so they must come behind the
  // library's own two.
  const zuxlator::LocalXlatorRegistration* first = zuxlator::firstLocalXlatorRegistration();
  EXPECT_STREQ(first->name, "mxlator_zuVarnok");
  ASSERT_NE(first->next, nullptr);
  EXPECT_STREQ(first->next->name, "zuxlator_default");
  EXPECT_STREQ(first->next->registrationInfo, "{}");
  EXPECT_EQ(first->next->previous, first);
}

TEST_F(TranslatorSession, DestroysOldestFirstThroughTheRightDestroyer) {
  // Has to come before the first plugin name is requested, because a session does not retry a
  // failed load.
  zutest::installPlugin(root);
  zuxlator::Xlator* a = session->getXlator("plugin_a", &status);
  // Created between the two plugin translators, so the log can show that destruction follows
  // creation order and is not grouped by kind.
  zuxlator::Xlator* local = session->getXlator("test_local", &status);
  session->getXlator("plugin_b", &status);
  ASSERT_EQ(status.code, 0) << status.contextText();
  // A repeated request returns the same pointer, and the log below accordingly has one create line
  // per plugin translator.
  EXPECT_EQ(session->getXlator("plugin_a", &status), a);
  EXPECT_EQ(session->getXlator("test_local", &status), local);
  // The default translator is one shared object, not a new one for the session.
  EXPECT_EQ(session->getXlator("zuxlator_default", &status), zuxlator::defaultXlator());
  EXPECT_TRUE(session->pluginLoaded());
  // Destroyed by hand because the log is complete only afterwards. The plugin's own session must
  // go last, after the translators made from it.
  Session::destroy(session);
  session = nullptr;
  EXPECT_EQ(zutest::pluginLog(root),
            "createSession\ncreateXlator plugin_a 0\ncreateXlator plugin_b 0\n"
            "destroyXlator plugin_a\ndestroy test_local\ndestroyXlator plugin_b\ndestroySession\n");
}

TEST_F(TranslatorSession, PluginDescriptions) {
  zutest::installPlugin(root);
  char* text = session->getStaticDesc(-7, "plugin_a", 0, &zuxlator::standardAllocator, nullptr, &status);
  ASSERT_NE(text, nullptr) << status.contextText();
  EXPECT_STREQ(text, "plugin_a describes -7");
  // The text came from standardAllocator and belongs to the caller, so it is released before the
  // variable is used again.
  zuxlator::freeDescription(text);
  text = session->getDynamicDesc("{\"translator\":\"plugin_b\"}", 0, "json1", &zuxlator::standardAllocator, nullptr,
                                 &status);
  ASSERT_NE(text, nullptr) << status.contextText();
  // The fixture echoes the translator name and the requested type, which shows that both reached
  // the plugin.
  EXPECT_NE(std::string(text).find("\"value\":\"plugin_b\""), std::string::npos);
  EXPECT_NE(std::string(text).find("\"value\":\"json1\""), std::string::npos);
  zuxlator::freeDescription(text);
}

TEST_F(TranslatorSession, MissingPluginFailureIsRemembered) {
  // No local registration has this name, so the session turns to the plugin, which is not
  // installed yet.
  EXPECT_EQ(session->getXlator("unknown_one", &status), nullptr);
  EXPECT_EQ(status.code, -52005);
  const std::string first = status.contextText();
  EXPECT_NE(first.find("zudynlib_debug"), std::string::npos);
  // Present now, but the session does not try again.
  zutest::installPlugin(root);
  // A fresh status is needed, since a call given one that already holds an error does nothing.
  zuerr::Status again;
  EXPECT_EQ(session->getXlator("unknown_two", &again), nullptr);
  EXPECT_EQ(again.code, -52005);
  // Another name gets the first failure's text word for word, so what is remembered is the failed
  // load and not the name.
  EXPECT_EQ(std::string(again.contextText()), first);
  EXPECT_FALSE(session->pluginLoaded());
  EXPECT_EQ(zutest::pluginLog(root), "");
}

TEST_F(TranslatorSession, FailedPluginSessionUnloadsAndIsRemembered) {
  zutest::installPlugin(root);
  ::setenv("ZU_FIXTURE_PLUGIN_FAIL_SESSION", "1", 1);
  // The variable must be set during this call, because the plugin is loaded on first use. It is
  // cleared right after, so a second attempt would succeed if the session made one.
  EXPECT_EQ(session->getXlator("plugin_a", &status), nullptr);
  ::unsetenv("ZU_FIXTURE_PLUGIN_FAIL_SESSION");
  EXPECT_EQ(status.code, -4242);
  EXPECT_FALSE(session->pluginLoaded());
  zuerr::Status again;
  EXPECT_EQ(session->getXlator("plugin_a", &again), nullptr);
  EXPECT_EQ(again.code, -4242);
  // One createSession line and no destroySession: a plugin session that failed to start is not
  // ended, and the second request does not reach the plugin.
  EXPECT_EQ(zutest::pluginLog(root), "createSession\n");
}

struct LookupFailureCase {
  const char* name;
  int32_t code;
  // Null when the error is the plugin's own and just its code is compared.
  const char* failure;
};

class LookupFailure : public TranslatorSession, public testing::WithParamInterface<LookupFailureCase> {};

TEST_P(LookupFailure, FailsWithoutCaching) {
  zutest::installPlugin(root);
  EXPECT_EQ(session->getXlator(GetParam().name, &status), nullptr);
  EXPECT_EQ(status.code, GetParam().code);
  if (GetParam().failure != nullptr) {
    EXPECT_EQ(failure(), GetParam().failure);
  }
}

// A create function that returns null without an error is reported as -52000 with the translator's
// name, whether it is local or from the plugin. When the plugin sets an error itself, that code
// comes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupFailure,
    testing::Values(
        LookupFailureCase{"test_null", -52000,
                          "{\"error_constant\":\"zuapalerr_memoryFull\",\"zuxlator_debug\":{\"debug\":\"xlator create "
                          "returned no xlator\",\"xlatorName\":\"test_null\"}}"},
        LookupFailureCase{"plugin_null", -52000,
                          "{\"error_constant\":\"zuapalerr_memoryFull\",\"zuxlator_debug\":{\"debug\":\"xlator create "
                          "returned no xlator\",\"xlatorName\":\"plugin_null\"}}"},
        LookupFailureCase{"plugin_fails", -4343, nullptr}),
    [](const testing::TestParamInfo<LookupFailureCase>& info) { return std::string(info.param.name); });

TEST_F(TranslatorSession, ScriptedTranslatorMissingFailsCleanly) {
  zuxlator::LocalXlatorRegistration* scripted = zuxlator::firstLocalXlatorRegistration();
  // The registration is shared by the whole process, so its function and info are saved and put
  // back for the tests that follow. The check in between is an EXPECT, which does not return early
  // and so cannot skip the restore.
  const zuxlator::CreateXlatorFn saved = scripted->create;
  const char* savedInfo = scripted->registrationInfo;
  zuxlator::installScriptedXlator(nullptr, nullptr);
  EXPECT_EQ(session->getXlator("mxlator_zuVarnok", &status), nullptr);
  zuxlator::installScriptedXlator(saved, savedInfo);
  EXPECT_EQ(status.code, -52006);
  EXPECT_EQ(failure(),
            "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"xlator not "
            "available\",\"xlatorName\":\"mxlator_zuVarnok\"}}");
  // The name is still registered, so a missing create function ends the lookup and the plugin is
  // not tried.
  EXPECT_FALSE(session->pluginLoaded());
}

struct DynamicCase {
  const char* name;
  const char* context;
  const char* failure;
};

class DynamicFailure : public TranslatorSession, public testing::WithParamInterface<DynamicCase> {};

TEST_P(DynamicFailure, NeverTouchesThePlugin) {
  // With the plugin in place, a lookup that wrongly went on to it would load it and show up in
  // pluginLoaded().
  zutest::installPlugin(root);
  zutest::StandInScripted scripted;
  EXPECT_EQ(session->getDynamicDesc(GetParam().context, 0, "json1", &zuxlator::standardAllocator, nullptr, &status),
            nullptr);
  EXPECT_EQ(status.code, -52006);
  EXPECT_EQ(failure(), GetParam().failure);
  EXPECT_FALSE(session->pluginLoaded());
}

// A missing, an empty and a non-string translator member are treated alike, and the failure quotes
// the whole context. The last case does find its translator and fails one step later, on the
// missing getDynamicDesc.
INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicFailure,
    testing::Values(
        DynamicCase{"NoTranslator", "{\"a\":1}",
                    "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"could not find "
                    "translator key in json\",\"json\":\"{\\\"a\\\":1}\"}}"},
        DynamicCase{"EmptyTranslator", "{\"translator\":\"\"}",
                    "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"could not find "
                    "translator key in json\",\"json\":\"{\\\"translator\\\":\\\"\\\"}\"}}"},
        DynamicCase{"TranslatorNotAString", "{\"translator\":5}",
                    "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"could not find "
                    "translator key in json\",\"json\":\"{\\\"translator\\\":5}\"}}"},
        DynamicCase{"DefaultHasNoDynamic", "{\"translator\":\"zuxlator_default\"}",
                    "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"xlator "
                    "doesn't support getDynamicDesc\",\"xlatorName\":\"zuxlator_default\"}}"}),
    [](const testing::TestParamInfo<DynamicCase>& info) { return std::string(info.param.name); });

TEST_F(TranslatorSession, ScriptedTranslatorNeverTouchesThePlugin) {
  zutest::installPlugin(root);
  zutest::StandInScripted scripted;
  char* text = session->getDynamicDesc("{\"translator\":\"mxlator_zuVarnok\",\"json1\":{\"dynamic\":[]}}", 0, "json1",
                                       &zuxlator::standardAllocator, nullptr, &status);
  ASSERT_NE(text, nullptr) << status.contextText();
  // The description is the json1 member of the context, passed on as it was written.
  EXPECT_STREQ(text, "{\"dynamic\":[]}");
  zuxlator::freeDescription(text);
  EXPECT_FALSE(session->pluginLoaded());
  EXPECT_EQ(zutest::pluginLog(root), "");
}

TEST_F(TranslatorSession, LocalTranslatorWithoutStaticDescription) {
  EXPECT_EQ(session->getStaticDesc(1, "test_local", 0, &zuxlator::standardAllocator, nullptr, &status), nullptr);
  EXPECT_EQ(status.code, -52006);
  EXPECT_EQ(failure(),
            "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"debug\":\"xlator doesn't "
            "support getStaticDesc\",\"xlatorName\":\"test_local\"}}");
}

TEST_F(TranslatorSession, EarlierErrorDoesNothing) {
  zuerr::Status failed(-1);
  EXPECT_EQ(Session::create(&failed), nullptr);
  // This name would resolve with a clean status, so the null comes from the earlier error alone.
  EXPECT_EQ(session->getXlator("zuxlator_default", &failed), nullptr);
  EXPECT_EQ(zuxlator::standardAllocator(nullptr, 16, nullptr, &failed), nullptr);
  EXPECT_EQ(failed.code, -1);
  // The calls must not add a context to the error they were given either.
  EXPECT_EQ(failed.context, nullptr);
  Session::destroy(nullptr);
}

}  // namespace
