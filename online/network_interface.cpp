#include "online/network_interface.h"

namespace online {

void INetworkInterface::Dispose() {
  if (m_socketService) m_socketService->Dispose();
  m_socketService.reset();  // joins the transport's threads before the callbacks go
  m_messageCallBack = nullptr;
}

}  // namespace online
