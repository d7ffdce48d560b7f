tarnkit_area(messaging
  SOURCES Conduit.cpp Debug.cpp JsonStringBuilder.cpp KeyScanner.cpp StopSignal.cpp
          SynchronizationContext.cpp
  DEPS tarnkit_support)
