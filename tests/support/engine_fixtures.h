// An engine attached to a stream packet for the life of a test, shared by the engine tests.
#pragma once

#include <string>

#include "calculator/property_calculator.h"
#include "host/stream/stream_packet.h"

namespace fixtures {

/// An `Engine` (CPropertyCalculator or a class opening it up) attached to a packet for its
/// whole life; the packet's reference is taken over and given back at the end.
template <class Engine = CPropertyCalculator>
class EngineOn {
 public:
  explicit EngineOn(IStandardStreamPacket* adopted) : m_packet(adopted) {
    m_engine.setPacket(m_packet);
  }
  /// On a packet for stream JSON text.
  explicit EngineOn(const std::string& json) : EngineOn(host::CStreamPacket::fromJson(json)) {}
  EngineOn(const EngineOn&) = delete;
  EngineOn& operator=(const EngineOn&) = delete;
  ~EngineOn() {
    m_engine.releasePacket();
    m_packet->Release();
  }

  Engine& operator*() { return m_engine; }
  Engine* operator->() { return &m_engine; }

 private:
  Engine m_engine;
  IStandardStreamPacket* m_packet;
};

}  // namespace fixtures
