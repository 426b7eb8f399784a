#ifndef CURRENTUSER_H
#define CURRENTUSER_H

// The utilisateurs row that stands for the user of the program. The login
// name is a database credential only; tags and the user page use this id.
constexpr int currentUserId = 1;

#endif // CURRENTUSER_H
