#pragma once

// The MariaDB driver of this Qt passes a CA file or a cipher list on to the
// client library but has no option for the library's check of the server's
// name against its certificate, nor for refusing a server in clear. The
// driver takes mysql_real_connect from the program, which exports its own
// (mariadbnamecheck.list): that one turns the name check on for every
// connection given a CA file (the library then also refuses a server that
// offers no TLS before sending the login), and for one given only a cipher
// list makes the first login method one that refuses such a server, then
// connects through the library's.
namespace MariaDbNameCheck {

// Whether the driver's connections go through the check: false where the
// program was linked without the export.
bool isActive();

} // namespace MariaDbNameCheck
