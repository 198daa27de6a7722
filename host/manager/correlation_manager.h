// The host's correlation manager: loads the correlation server module, lists the classes it
// serves, creates correlation objects through the module's class factories and drives them
// the way a simulator does (Advise with the host's callback and context, Calculate, read
// "Phase_Values" back, Unadvise), and reads and sets their options by tagged name.
//
// The server is reached only through its exported entry points (DllGetClassObject,
// DllCanUnloadNow, OrtavaneEnumClasses); nothing of it is linked in. Every object a
// correlation creates keeps the module loaded until the last one is gone, and the module is
// unloaded only when it says it can be. A registered server is used as COM activation uses
// it: each object is created by its ProgID through the registry (host/manager/registration.h).
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "correlations/host_interfaces.h"
#include "host/manager/com_ptr.h"

namespace host {

/// A failure of the manager: a module that does not load, an unknown class or option, an
/// unusable option value, or a failed call into the server. The message is one line.
class ManagerError : public std::runtime_error {
 public:
  explicit ManagerError(const std::string& message, HRESULT hr = E_FAIL)
      : std::runtime_error(message), m_hresult(hr) {}
  /// The HRESULT behind the failure; E_FAIL when the host itself refused.
  HRESULT hresult() const { return m_hresult; }

 private:
  HRESULT m_hresult;
};

/// "0x80004005": an HRESULT as eight upper-case hexadecimal digits.
std::string formatHresult(HRESULT hr);

/// One class the server module serves.
struct ServedClass {
  std::string name;    ///< class name, e.g. "API"
  std::string progId;  ///< "Ortavane.API.1"
  CLSID clsid{};
};

/// What an option variable is, as its interfaces show.
enum class OptionKind { Numeric, NumericVector, Enum, Other };

/// Text of an option kind as the variable definitions name it ("Numeric", "Enum", ...).
std::string_view optionKindName(OptionKind kind);

/// An option variable of a correlation object as read through GetParameters.
struct OptionInfo {
  std::string taggedName;
  std::string displayName;
  OptionKind kind = OptionKind::Other;
  int unitType = -1;
  double value = -32767.0;             ///< Numeric: the current value
  int selection = 0;                   ///< Enum: the current selection (value 0)
  std::vector<std::string> enumTexts;  ///< Enum: the choices, in selection order
};

/// The six entries of a connection's "Phase_Values": 0 FEED, 1 VAP, 2 LIQ1, 3 LIQ2,
/// 4 never written, 5 SOLID; -32767 where nothing is (or could be) read.
using PhaseValues = std::array<double, 6>;
inline constexpr int kPhaseValueCount = 6;

/// Result of one Advise, Calculate, read back and Unadvise cycle.
struct CalculationOutcome {
  HRESULT hresult = S_OK;  ///< of Advise, or else of Calculate
  PhaseValues phaseValues{};
};

namespace detail {
class LoadedServer;
class ManagerCallback;
}  // namespace detail

class Correlation;

/// A loaded correlation server module. Copies share the module.
class CorrelationManager {
 public:
  /// The registered server when the registry names one: its module lists the classes and
  /// every object is created by ProgID through the registry. Otherwise loadTrusted().
  /// Throws ManagerError.
  static CorrelationManager open();
  /// Loads the server module from the directory of the executable (or of the module that
  /// holds this code), never from a search path. Throws ManagerError.
  static CorrelationManager loadTrusted();
  /// Loads the server module at `path` exactly as given. Throws ManagerError.
  static CorrelationManager loadAt(const std::string& path);

  /// The classes the module serves, in its order.
  const std::vector<ServedClass>& classes() const;
  /// The class named `name` (exact, else the only case-insensitive match, else the class of
  /// that ProgID); null when there is none.
  const ServedClass* findClass(std::string_view name) const;

  /// A new object of `cls` through DllGetClassObject and IClassFactory::CreateInstance.
  /// Throws ManagerError when the module refuses it.
  Correlation create(const ServedClass& cls) const;

 private:
  explicit CorrelationManager(std::shared_ptr<detail::LoadedServer> server);
  std::shared_ptr<detail::LoadedServer> m_server;
};

/// One correlation object, connected to streams through the manager's own callback.
/// Destroying it unadvises what is still connected and releases the object.
class Correlation {
 public:
  Correlation(Correlation&&) noexcept;
  Correlation& operator=(Correlation&&) noexcept;
  ~Correlation();

  const ServedClass& servedClass() const { return m_class; }
  ICorrelation* object() const { return m_object.get(); }

  /// GetName: the correlation's display name, e.g. "Molecular Weight".
  std::string name() const;
  /// GetClassId: the class identifier in registry form.
  std::string classId() const;
  /// GetUnitType: the unit-type code of the result.
  int unitType() const;

  /// The option variables in the order of the options collection. Throws ManagerError.
  std::vector<OptionInfo> options() const;
  /// Sets option `taggedName` from text: for an Enum a selection index or one of its choice
  /// labels, for a Numeric a finite number. Throws ManagerError naming what is wrong.
  void setOption(std::string_view taggedName, std::string_view valueText);

  /// Connects the object to `stream` (an object answering for IStandardStreamPacket) under
  /// `key`; S_OK and `*cookie`, or the HRESULT of the failed Advise.
  HRESULT advise(IUnknown* stream, int key, int* cookie);
  /// Calculate for the connection of `cookie`.
  HRESULT calculate(int cookie);
  /// "Phase_Values" of the connection of `cookie` as it now reads.
  PhaseValues phaseValues(int cookie) const;
  /// Disconnects; the cookies of later connections move down by one, as the object's do.
  HRESULT unadvise(int cookie);
  /// Connections currently held.
  int connectionCount() const { return static_cast<int>(m_connections.size()); }

  /// Advise on `stream`, Calculate, read "Phase_Values" back and Unadvise.
  CalculationOutcome calculateOnce(IUnknown* stream);

 private:
  friend class CorrelationManager;
  Correlation(std::shared_ptr<detail::LoadedServer> server, ServedClass cls,
              ComPtr<ICorrelation> object);
  void releaseAll();
  ComPtr<IUnknown> findOption(std::string_view taggedName) const;

  struct Connection {
    int key;
    ComPtr<IVariableCollection> results;
  };

  // Declared first, so the module outlives everything below.
  std::shared_ptr<detail::LoadedServer> m_server;
  ServedClass m_class;
  ComPtr<ICorrelation> m_object;
  ComPtr<detail::ManagerCallback> m_callback;
  std::vector<Connection> m_connections;  ///< in cookie order: cookie = position + 1
  int m_nextKey = 1;
};

/// Callbacks and contexts of the manager now alive (0 when every one handed to a correlation
/// object has been released again).
int managerLiveObjectCount();

}  // namespace host
