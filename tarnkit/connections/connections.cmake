tarnkit_area(connections
  SOURCES AComm.cpp Descriptors.cpp SocketStream.cpp TcpComm.cpp
  DEPS tarnkit_support)
