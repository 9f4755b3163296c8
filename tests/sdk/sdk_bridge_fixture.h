#pragma once
// The SDK facade and native bridge on a clean framework: the Android stand-in (with its channel SDK layer)
// installed, a temporary packaged-text folder for the scheme configuration, and fake adapters that write
// what they are asked into one journal.

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/config_manager.h"
#include "core/data/record_text.h"
#include "core/io/text_source.h"
#include "platform/device_facts.h"
#include "tests/support/sdk_scheme_entry.h"
#include "sdk/sdk_adapter_table.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"
#include "sdk_fixture.h"

namespace sdktest {

// A function-local static in an inline function is one object for the whole program, so tests in
// different source files share it. Lines stay until Reset or a test clears them.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
inline void Note(std::string s) { Journal().push_back(std::move(s)); }

// The members named in BOOST_DESCRIBE_CLASS, here and in the other fakes, can be set from the
// field object of a scheme entry: `{"store":"VIVO"}` on a FakePay entry changes its store before
// Init runs. A new field has to be added to that list to be settable this way.
class FakeLogin : public sdk::LoginInterface {
 public:
  sdk::LoginPlatform platform = sdk::LoginPlatform::Tourist;
  bool androidOnly = false;
  // The name is only printed here, not set. A login entry whose field object gives no m_SDKName is
  // therefore journaled as "Init " with nothing after the space.
  void Init() override { Note("Init " + m_SDKName); }
  sdk::LoginPlatform GetLoginPlatform() override { return platform; }
  std::vector<engine::RuntimePlatform> GetPlatform() override {
    if (androidOnly) return {engine::RuntimePlatform::Android};
    return LoginInterface::GetPlatform();
  }
  // An absent tag is written as "null" and an empty one as nothing, so the journal keeps the two
  // apart.
  void Login(const sdk::NullableText& tag) override { Note("Login " + m_SDKName + " " + tag.value_or("null")); }
  void LoginOut(const sdk::NullableText& tag) override { Note("LoginOut " + m_SDKName + " " + tag.value_or("null")); }
  BOOST_DESCRIBE_CLASS(FakeLogin, (sdk::LoginInterface), (platform, androidOnly), (), ())
};

class FakePay : public sdk::PayInterface {
 public:
  sdk::StoreName store = sdk::StoreName::WX;
  bool failExtra = false;
  // The base Init has to come first: it fills m_SDKName from GetStoreName(), so the default store
  // gives "Init pay WX".
  void Init() override {
    PayInterface::Init();
    Note("Init pay " + m_SDKName);
  }
  sdk::StoreName GetStoreName() override { return store; }
  // A failing adapter throws before the base reads the text, so its goods list stays as it was and
  // no line is written. Otherwise the base runs first and the journaled number is the size of the
  // list after reading: two goods give "ExtraInit VIVO 2".
  void ExtraInit(const sdk::NullableText& tag) override {
    if (failExtra) throw std::runtime_error("extra failed");
    PayInterface::ExtraInit(tag);
    Note("ExtraInit " + m_SDKName + " " + std::to_string(productDefinitions.size()));
  }
  void Pay(const sdk::PayInfo& info) override { Note("Pay " + m_SDKName + " " + info.goodsID.value_or("null")); }
  void ConfirmPay(const std::string& goodsID, const sdk::NullableText& tag,
                  const sdk::NullableText& storeName) override {
    Note("ConfirmPay " + m_SDKName + " " + goodsID + " " + tag.value_or("null") + " " + storeName.value_or("null"));
  }
  // Hands out the adapter's own list by reference, so changes made through it are seen by the
  // adapter's lookups.
  sdk::GoodsList& Goods() { return productDefinitions; }
  BOOST_DESCRIBE_CLASS(FakePay, (sdk::PayInterface), (store, failExtra), (), ())
};

// The bridged pay adapter that the online services provide, stood in.
class PublicPayClass : public FakePay {
 public:
  // Does not call FakePay::Init, which would name the adapter after its store ("WX"). AddFakes
  // leaves this class out; a test supplies it through the public_pay_factory slot.
  void Init() override {
    m_SDKName = "PublicPayClass";
    Note("Init pay PublicPayClass");
  }
  BOOST_DESCRIBE_CLASS(PublicPayClass, (FakePay), (), (), ())
};

class FakeAD : public sdk::ADInterface {
 public:
  // The answer of IsLoaded for whatever advert type and tag is asked.
  bool loaded = true;
  void Init() override { Note("Init " + m_SDKName); }
  void LoadAD(sdk::ADType t, const sdk::NullableText& tag) override {
    Note("LoadAD " + m_SDKName + " " + sdk::EnumName(t) + " " + tag.value_or("null"));
  }
  void PlayAD(sdk::ADType t, const sdk::NullableText& tag) override {
    Note("PlayAD " + m_SDKName + " " + sdk::EnumName(t) + " " + tag.value_or("null"));
  }
  void CloseAD(sdk::ADType t, const sdk::NullableText& tag) override {
    Note("CloseAD " + m_SDKName + " " + sdk::EnumName(t) + " " + tag.value_or("null"));
  }
  bool IsLoaded(sdk::ADType, const sdk::NullableText&) override { return loaded; }
  BOOST_DESCRIBE_CLASS(FakeAD, (sdk::ADInterface), (loaded), (), ())
};
// Behaves exactly as FakeAD but is a type of its own, so one scheme can hold two advert adapters
// with different class names.
class OtherAD : public FakeAD {
 public:
  BOOST_DESCRIBE_CLASS(OtherAD, (FakeAD), (), (), ())
};

class FakeLog : public sdk::LogInterface {
 public:
  bool fail = false;
  void Init() override { Note("Init " + m_SDKName); }
  // The event's parameter map is not journaled, and a failing log throws before it writes, so a
  // missing line means that the call failed or was not made.
  void Log(const std::string& eventID, const std::optional<sdk::TextMap>&) override {
    if (fail) throw std::runtime_error("log failed");
    Note("Log " + m_SDKName + " " + eventID);
  }
  // Leaves out the adapter's name and ignores `fail`. A payment of 6 in CNY through WX reads
  // "LogPay o1 g1 1 6 CNY WX".
  void LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
              const std::string& currency, const std::string& payment) override {
    Note("LogPay " + orderID + " " + goodsID + " " + std::to_string(count) + " " + sdk::FloatText(price) + " " +
         currency + " " + payment);
  }
  BOOST_DESCRIBE_CLASS(FakeLog, (sdk::LogInterface), (fail), (), ())
};
class FailingLog : public FakeLog {
 public:
  FailingLog() { fail = true; }
  BOOST_DESCRIBE_CLASS(FailingLog, (FakeLog), (), (), ())
};

// The fixed answers differ from the base's defaults (adult, -1, NotNeed), so a test can tell that
// this adapter was asked and not the base.
class FakeRealName : public sdk::RealNameInterface {
 public:
  void Init() override { Note("Init " + m_SDKName); }
  bool IsAdult() override { return false; }
  int GetTodayOnlineTime() override { return 42; }
  sdk::RealNameStatus GetRealNameType() override { return sdk::RealNameStatus::IsRealName; }
  BOOST_DESCRIBE_CLASS(FakeRealName, (sdk::RealNameInterface), (), (), ())
};

class FakeOther : public sdk::OtherSDKInterface {
 public:
  BOOST_DESCRIBE_CLASS(FakeOther, (sdk::OtherSDKInterface), (), (), ())
};

// A scheme entry: class name and its field object.
inline std::string Entry(const std::string& name, const std::string& content = "") {
  return testing_support::SdkSchemeEntry(name, content);
}

class SdkBridgeFixture : public testing_support::SdkFixture {
 protected:
  // AddFakes must follow Reset, because Reset empties the adapter table. The base constructor has
  // already cleaned the framework by then.
  SdkBridgeFixture() {
    Reset();
    texts = std::make_shared<core::FolderTextSource>(assets.Path());
    core::TextSource::Set(texts);
    AddFakes();
  }
  ~SdkBridgeFixture() override {
    Reset();
    core::TextSource::Set(nullptr);
  }
  static void AddFakes() {
    sdk::SdkAdapterTable::Add<FakeLogin>();
    sdk::SdkAdapterTable::Add<FakePay>();
    sdk::SdkAdapterTable::Add<FakeAD>();
    sdk::SdkAdapterTable::Add<OtherAD>();
    sdk::SdkAdapterTable::Add<FakeLog>();
    sdk::SdkAdapterTable::Add<FailingLog>();
    sdk::SdkAdapterTable::Add<FakeRealName>();
    sdk::SdkAdapterTable::Add<FakeOther>();
  }
  // Static so that a test looping over several cases can return to a clean state in between; it
  // must then call AddFakes again. The configuration cache is dropped as well, since such cases
  // rewrite the same file.
  static void Reset() {
    sdk::SDKManager::ResetForTests();
    sdk::SDKManagerNew::ResetForTests();
    sdk::SdkAdapterTable::ResetForTests();
    core::ConfigManager::CleanCache();
    platform::DeviceFacts::Override(std::nullopt);
    Journal().clear();
  }

  // The Android stand-in with its SDK layer, the bridge registered, the entry object launched.
  void StartAndroid(platform::SdkScenario sdkScenario = {}, std::set<std::string, std::less<>> failing = {}) {
    platform::AndroidScenario scenario;
    scenario.sdk = std::move(sdkScenario);
    scenario.failing_methods = std::move(failing);
    Start(core::AppMode::Release, std::move(scenario));
  }
  // Valid only after StartAndroid, as `android` is null until then.
  platform::SdkInterfaceStandIn& Java() { return android->Sdk(); }

  // Writes the scheme configuration holding `scheme` (a JSON text) under "SDKInfo".
  void WriteScheme(const std::string& scheme) {
    // The scheme becomes one text field of an outer record, so it ends up as JSON quoted inside
    // JSON.
    core::FieldMap fields;
    fields["SDKInfo"] = core::SingleField(scheme);
    WriteConfig(core::record_text::Write(fields));
  }
  void WriteConfig(const std::string& text) {
    std::filesystem::create_directories(assets.Path() / "Resources");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. Binary mode keeps the bytes as given, and an earlier file is overwritten.
    std::ofstream(assets.Path() / "Resources" / "SDKConfig_Android.txt", std::ios::binary) << text;
  }
  // Declared before `texts`, so the folder is created before the source that reads it and
  // destroyed after it.
  testing_support::TempDir assets;
  std::shared_ptr<core::FolderTextSource> texts;
};

}  // namespace sdktest
