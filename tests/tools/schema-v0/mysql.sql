-- Cardine schema for MySQL and MariaDB (InnoDB, utf8mb4).
-- Key columns are VARCHAR: MariaDB cannot index TEXT without a prefix.
-- Ids are assigned by the program (highest plus one), never by the engine.

CREATE TABLE promoteur_types (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE promoteurs (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT,
    promoteur_type_id INT,
    commentaire TEXT,
    region TEXT,
    rue TEXT,
    code_postal TEXT,
    ville TEXT,
    pays TEXT,
    telephone TEXT,
    fax TEXT,
    email TEXT,
    website TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE phases (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE type_essaies (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE thematiques (
    id INT NOT NULL PRIMARY KEY,
    cnu TEXT,
    nom TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE protocoles (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT,
    code TEXT,
    titre TEXT,
    numero_eudract TEXT,
    numero_chu TEXT,
    etat TEXT,
    promoteur_id INT,
    phase_id INT,
    type_essaie_id INT,
    commentaire TEXT,
    duree_inclusion INT,
    duree_suivi INT,
    duree_total INT,
    thematique TEXT,
    lien TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE etablissements (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT,
    adresse TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE reseaux (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE centres (
    id INT NOT NULL PRIMARY KEY,
    numero TEXT,
    etat TEXT,
    protocole_id INT,
    etablissement_id INT,
    reseau_id INT,
    date_signature DATE,
    date_selection DATE,
    date_ouverture DATE,
    commentaire TEXT,
    nb_patient_prevu INT,
    date_reelle_fermeture DATE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE patients (
    id INT NOT NULL PRIMARY KEY,
    centre_id INT,
    numero TEXT,
    status INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE annuaires (
    id INT NOT NULL PRIMARY KEY,
    nom TEXT,
    prenom TEXT,
    adresse TEXT,
    code_postal TEXT,
    ville TEXT,
    pays TEXT,
    telephone TEXT,
    telephone2 TEXT,
    poste TEXT,
    fax TEXT,
    email TEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE annuaires_centres (
    id INT NOT NULL PRIMARY KEY,
    centre_id INT,
    annuaire_id INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE utilisateurs (
    id INT NOT NULL PRIMARY KEY,
    pseudo TEXT,
    annuaire_id INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE table_monitors (
    id INT NOT NULL PRIMARY KEY,
    table_nom VARCHAR(64),
    table_id VARCHAR(64),
    utilisateur_id INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE fields (
    table_name VARCHAR(64),
    field_name VARCHAR(64),
    field_id VARCHAR(64),
    state INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Completion lookups group fields by record; the index also covers state.
CREATE INDEX fields_record_idx ON fields (table_name, field_id, state);
CREATE INDEX table_monitors_lookup_idx ON table_monitors (table_nom, utilisateur_id, table_id);
