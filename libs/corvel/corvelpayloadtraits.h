#pragma once

// Typed payload access for the model types the store knows. Included by corvelitem.h; the
// model headers themselves are needed only where a payload is read or written.
